/*
 * Checks how the model turns a recording's stored files into paragraph forms, and when it serves a
 * held value or builds a new one. Tests write inputs through the library or straight to disk, make
 * the model, then compare what it returns. The forms build on one another: sorted segments become
 * raw paragraphs, proofreading and replacement rules give the text before edits, and hand edits
 * give the readable text. Rule files are written before the model is made. The speaker file and
 * the one-line summary have caching behaviour of their own, tested at the end.
 */
#include "ModelFixture.h"

#include "core/AppPaths.h"
#include "library/CleanupState.h"
#include "library/TranscriptEdits.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

timespec modifiedAt(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mtim;
}

// Puts a file's modification time back to the nanosecond, as a careless copy would.
void setModified(const QString& path, const timespec& when)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value. The change time cannot be set this way: the call itself moves it forward, which the
    // last cache case depends on.
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Overwrites the bytes of a file where it is, keeping its inode.
void overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    // ReadWrite opens without truncating, so the new bytes must be at least as long as the old
    // content or its tail would remain. The file object closes on return, which flushes the bytes
    // before the caller looks at the file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class AppModelTranscriptTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        id = addRecording(1).id;
    }

    QString id;
};

}  // namespace

TEST_F(AppModelTranscriptTest, ARecordingWithoutFilesHasEmptyForms)
{
    AppModel& m = make();
    const auto t = m.transcript(id);
    EXPECT_TRUE(t->segments.empty());
    EXPECT_TRUE(t->raw.empty());
    EXPECT_FALSE(t->cleaned);
    EXPECT_TRUE(t->beforeEdits.empty());
    EXPECT_TRUE(t->readable.empty());
    // Files that do not exist count as zeros in the key, so a recording with nothing on disk still
    // has a well-defined key.
    EXPECT_EQ(t->key, u"0|0.0:0|0.0:0|0.0:0"_s);
    EXPECT_TRUE(m.transcript(u"../elsewhere"_s)->readable.empty());
}

TEST_F(AppModelTranscriptTest, BuildsEveryFormFromTheFiles)
{
    // Out of order, with two equal starts that keep their file order.
    library().saveTranscript({{20, 22, u"第三句 chat gpt"_s}, {0, 1, u"第一句"_s}, {0, 2, u"同时开始"_s},
                              {40, 42, u"另起一段"_s}},
                             id);
    // Proofreading covers just the paragraph at 40. The cleaned form still has all three
    // paragraphs: the other two come from the raw text with the rules applied, so "chat gpt" at 20
    // becomes "ChatGPT" there too.
    CleanupState state;
    state.paragraphs = {{40, 42, u"另起一段，校对过，chat gpt"_s}};
    library().saveCleaned(state, id);
    library().saveEdits({ParagraphEdit{0, 2, u"手改的第一段"_s, false, {}}}, id);
    writeFile(AppPaths::root() + u"/replacements.json"_s, R"([{"find":["chat gpt"],"replacement":"ChatGPT"}])");

    AppModel& m = make();
    const auto t = m.transcript(id);
    ASSERT_EQ(t->segments.size(), 4u);
    EXPECT_EQ(t->segments[0].text, u"第一句"_s);
    EXPECT_EQ(t->segments[1].text, u"同时开始"_s);
    // The segments 0–1 and 0–2 join into one paragraph spanning 0–2, while the pauses before 20
    // and 40 start new ones. Raw text keeps "chat gpt" because rules are not applied to it.
    const std::vector<TranscriptParagraph> raw = {
        {0, 2, u"第一句同时开始"_s}, {20, 22, u"第三句 chat gpt"_s}, {40, 42, u"另起一段"_s}};
    EXPECT_EQ(t->raw, raw);
    const std::vector<TranscriptParagraph> cleaned = {
        {0, 2, u"第一句同时开始"_s}, {20, 22, u"第三句 ChatGPT"_s}, {40, 42, u"另起一段，校对过，ChatGPT"_s}};
    ASSERT_TRUE(t->cleaned);
    EXPECT_EQ(*t->cleaned, cleaned);
    EXPECT_EQ(t->beforeEdits, cleaned);
    EXPECT_EQ(t->readable[0].text, u"手改的第一段"_s);
    EXPECT_EQ(t->readable[2].text, u"另起一段，校对过，ChatGPT"_s);
    EXPECT_EQ(m.readableParagraphs(id), t->readable);
    EXPECT_EQ(m.rawParagraphs(id), raw);
}

TEST_F(AppModelTranscriptTest, EmptyProofreadingCountsAsNone)
{
    library().saveTranscript({{0, 2, u"chat gpt 开场"_s}}, id);
    // This state has a term but no paragraphs. The cleaned form is therefore absent, yet the rules
    // still reach the text before edits.
    library().saveCleaned(CleanupState{{u"术语"_s}, {}, {}, {}, {}}, id);
    writeFile(AppPaths::root() + u"/replacements.json"_s, R"([{"find":["chat gpt"],"replacement":"ChatGPT"}])");
    const auto t = make().transcript(id);
    EXPECT_FALSE(t->cleaned);
    EXPECT_EQ(t->beforeEdits, (std::vector<TranscriptParagraph>{{0, 2, u"ChatGPT 开场"_s}}));
}

TEST_F(AppModelTranscriptTest, RebuiltExactlyWhenAnInputChanges)
{
    const QString file = path(u"transcript.jsonl"_s, id);
    library().saveTranscript({{0, 2, u"今天讲 cloud"_s}}, id);
    AppModel& m = make();
    const auto first = m.transcript(id);
    EXPECT_EQ(m.transcript(id), first);  // nothing changed: the same value
    EXPECT_EQ(m.transcript(id), first);

    m.addReplacementRule(u"cloud"_s, u"Claude"_s);  // a rule, no file: built again
    const auto ruled = m.transcript(id);
    EXPECT_NE(ruled, first);
    EXPECT_EQ(ruled->readable[0].text, u"今天讲 Claude"_s);
    EXPECT_EQ(m.transcript(id), ruled);

    // The same content with a new modification time.
    const QByteArray bytes = readFile(file);
    timespec later = modifiedAt(file);
    later.tv_sec += 5;
    setModified(file, later);
    const auto touched = m.transcript(id);
    EXPECT_NE(touched, ruled);
    EXPECT_EQ(touched->readable, ruled->readable);

    // Rewritten whole with the same size, the old time put back: a new inode.
    const timespec stamp = modifiedAt(file);
    // "cloue" has as many bytes as "cloud", so the size cannot give the change away. It also
    // matches no rule, so it shows up unchanged in the readable text.
    library().saveTranscript({{0, 2, u"今天讲 cloue"_s}}, id);
    ASSERT_EQ(readFile(file).size(), bytes.size());
    setModified(file, stamp);
    const auto replaced = m.transcript(id);
    // Equal keys with different text show that the key alone cannot decide whether a held value is
    // still good; file identity has to count as well.
    EXPECT_EQ(replaced->key, touched->key);  // size and time alike
    EXPECT_EQ(replaced->readable[0].text, u"今天讲 cloue"_s);

    // Overwritten in place, same size, the old time put back: its change time moved.
    const timespec again = modifiedAt(file);
    // The copy lets replace() work on the bytes just read. Both words are five bytes long, so
    // writing over the old content leaves no tail, and "cloud" matches the rule again.
    overwriteInPlace(file, QByteArray(readFile(file)).replace("cloue", "cloud"));
    setModified(file, again);
    const auto overwritten = m.transcript(id);
    EXPECT_EQ(overwritten->key, replaced->key);
    EXPECT_EQ(overwritten->readable[0].text, u"今天讲 Claude"_s);

    // Proofreading and hand edits are inputs too.
    library().saveCleaned(CleanupState{{}, {{0, 2, u"今天讲 Claude。"_s}}, {}, {}, {}}, id);
    EXPECT_EQ(m.transcript(id)->readable[0].text, u"今天讲 Claude。"_s);
    // An edit with no text and the flag set removes its paragraph. It was the only one, so nothing
    // readable is left.
    library().saveEdits({ParagraphEdit{0, 2, std::nullopt, true, {}}}, id);
    EXPECT_TRUE(m.transcript(id)->readable.empty());
}

TEST_F(AppModelTranscriptTest, TheSpeakerFileIsCachedEvenWhenMissing)
{
    AppModel& m = make();
    EXPECT_FALSE(m.speakerFile(id));
    // Saving through the library goes past the model, so its entry is not updated. Forgetting the
    // entry makes the next call read the file, and setting it to nullopt records an absence again.
    library().saveSpeakers(SpeakerFile({{0, 5, u"A"_s}}), id);
    EXPECT_FALSE(m.speakerFile(id));  // the recorded absence holds until a writer updates the entry
    m.forgetSpeakerFile(id);
    ASSERT_TRUE(m.speakerFile(id));
    EXPECT_EQ(m.speakerFile(id)->turns.size(), 1u);
    m.setSpeakerFile(id, std::nullopt);
    EXPECT_FALSE(m.speakerFile(id));
}

TEST_F(AppModelTranscriptTest, TheOneLinerFollowsTheSummaryFile)
{
    AppModel& m = make();
    EXPECT_FALSE(m.oneLiner(id));
    library().saveSummary(u"## 一句话总结\n讲了缓存。\n\n## 要点\n- 其余"_s, id);
    EXPECT_EQ(m.oneLiner(id), u"讲了缓存。"_s);
    // Unlike the speaker file, a summary saved behind the model's back shows at once, with no call
    // to forget it. The line returned is the text under the first heading, without the section
    // that follows.
    library().saveSummary(u"## 一句话总结\n换了一句。\n"_s, id);
    EXPECT_EQ(m.oneLiner(id), u"换了一句。"_s);
}
