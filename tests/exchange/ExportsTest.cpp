#include "ModelFixture.h"

#include "exchange/Exports.h"
#include "support/SubtitleReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace {

// A seeded recording: two speakers, a summary with time stamps, a mark and a
// translation of two of its three paragraphs.
class ExportsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The pinned files show local times.
        qputenv("TZ", "UTC");
        tzset();
        ModelFixture::SetUp();
        make();
        meta = addRecording(3, u"周会: 预算/招聘"_s, u"en-US"_s);
        library().saveTranscript({{0, 4, u"Hello everyone."_s}, {10.8, 14, u"Budget comes first."_s},
                                  {20, 25, u"Then we hire."_s}},
                                 meta.id);
        SpeakerFile speakers({{0, 5, u"S1"_s}, {10, 15, u"S2"_s}, {19, 26, u"S2"_s}});
        speakers.names = {{u"S1"_s, u"Ann"_s}, {u"S2"_s, u"Bo"_s}};
        library().saveSpeakers(speakers, meta.id);
        model->setSpeakerFile(meta.id, speakers);
        library().saveSummary(u"\n## 要点\n\n预算在 [00:00:10] 谈到，见 [00:01:05](orlatch://x)。\n\n"_s, meta.id);
        library().saveMarks({{10, u" 核对数字 "_s, MarkKind::quote}, {21, {}, std::nullopt}}, meta.id);
        library().saveTranslation({u"zh-Hans"_s,
                                   {{0, u"Hello everyone."_s, u"大家好。"_s}, {10.8, u"Budget comes first."_s, u"预算优先。"_s}}},
                                  meta.id);
    }

    static QString golden(const QString& name)
    {
        const QString path = QStringLiteral(ORLATCH_EXCHANGE_GOLDEN "/") + name;
        return QString::fromUtf8(readFile(path));
    }

    SessionMeta meta;
};

TEST_F(ExportsTest, EachExportMatchesItsPinnedFile)
{
    struct Case {
        QString file;
        std::function<std::optional<QString>()> make;
    };
    AppModel& m = *model;
    const QString id = meta.id;
    const std::vector<Case> cases = {
        {u"note.md"_s, [&] { return Exports::markdown(m, id); }},
        {u"transcript.txt"_s, [&] { return Exports::transcriptText(m, id, TranscriptLanguage::original); }},
        {u"translated.txt"_s, [&] { return Exports::transcriptText(m, id, TranscriptLanguage::translated); }},
        {u"both.txt"_s, [&] { return Exports::transcriptText(m, id, TranscriptLanguage::both); }},
        {u"plain.srt"_s, [&] { return Exports::subtitles(m, id, false, false); }},
        {u"plain.vtt"_s, [&] { return Exports::subtitles(m, id, true, false); }},
        {u"bilingual.srt"_s, [&] { return Exports::subtitles(m, id, false, true); }},
        {u"bilingual.vtt"_s, [&] { return Exports::subtitles(m, id, true, true); }},
    };
    const bool update = qEnvironmentVariableIsSet("ORLATCH_UPDATE_GOLDEN");
    for (const Case& c : cases) {
        const auto text = c.make();
        ASSERT_TRUE(text) << c.file.toStdString();
        if (update)
            writeFile(QStringLiteral(ORLATCH_EXCHANGE_GOLDEN "/") + c.file, text->toUtf8());
        EXPECT_EQ(*text, golden(c.file)) << c.file.toStdString();
        if (c.file.endsWith(u".srt"_s) || c.file.endsWith(u".vtt"_s)) {
            // Every cue written is a cue read.
            const auto read = testsupport::readSubtitles(QStringLiteral(ORLATCH_EXCHANGE_GOLDEN "/") + c.file);
            ASSERT_TRUE(read) << c.file.toStdString();
            EXPECT_EQ(qsizetype(read->size()), text->count(u" --> "_s)) << c.file.toStdString();
        }
    }
}

TEST_F(ExportsTest, WithoutTranslationOrSecondSpeakerTheTextsArePlain)
{
    QFile::remove(path(u"translation.json"_s, meta.id));
    EXPECT_EQ(Exports::subtitles(*model, meta.id, false, true), golden(u"plain.srt"_s));

    const SpeakerFile one({{0, 30, u"S1"_s}});
    library().saveSpeakers(one, meta.id);
    model->setSpeakerFile(meta.id, one);
    for (const auto& text : {Exports::subtitles(*model, meta.id, false, false),
                             Exports::transcriptText(*model, meta.id, TranscriptLanguage::both),
                             Exports::markdown(*model, meta.id)}) {
        ASSERT_TRUE(text);
        EXPECT_FALSE(text->contains(u"Ann"_s));
        EXPECT_FALSE(text->contains(u"Bo"_s));
    }
}

TEST_F(ExportsTest, AVideoShiftsTheCuesEarlier)
{
    SessionMeta shifted = *library().meta(meta.id);
    shifted.videoOffset = 11.5;
    library().save(shifted);
    model->reloadSessions();
    const QString plain = *Exports::subtitles(*model, meta.id, false, false);
    EXPECT_TRUE(plain.startsWith(u"1\n00:00:00,000 --> 00:00:04,000\nAnn：Hello"_s)) << plain.toStdString();  // no video: times kept

    writeFile(library().newVideoURL(shifted), "not really a movie");
    const QString srt = *Exports::subtitles(*model, meta.id, false, false);
    // The first cue ended before 11.5 s and is gone; the numbering starts at 1.
    EXPECT_TRUE(srt.startsWith(u"1\n00:00:00,000 --> 00:00:02,500\nBo：Budget comes first."_s)) << srt.toStdString();
    EXPECT_TRUE(srt.contains(u"\n2\n00:00:08,500 --> "_s)) << srt.toStdString();
}

TEST_F(ExportsTest, AMarkdownNoteWithoutSummaryOrMarksStartsWithTheTranscript)
{
    QFile::remove(path(u"summary.md"_s, meta.id));
    library().saveMarks({}, meta.id);
    const QString text = *Exports::markdown(*model, meta.id);
    EXPECT_TRUE(text.startsWith(u"# 周会: 预算/招聘 · 转写稿\n\n录制于 "_s)) << text.toStdString();
    EXPECT_FALSE(Exports::markdown(*model, u"2000-01-01_000000"_s));
}

// The model's heading gives way to the name the user gave; a title still the model's stays.
TEST_F(ExportsTest, ARenamedRecordingsNoteCarriesTheNameShown)
{
    library().saveSummary(u"# 模型起的名字\n\n## 要点\n\n预算。\n"_s, meta.id);
    for (const bool automatic : {false, true}) {
        SessionMeta renamed = *library().meta(meta.id);
        renamed.title = u"周会（改过）\n第二行"_s;
        renamed.titleIsAutomatic = automatic;
        library().save(renamed);
        model->reloadSessions();
        const QString text = *Exports::markdown(*model, meta.id);
        const QString heading = automatic ? u"# 模型起的名字\n"_s : u"# 周会（改过） 第二行\n"_s;
        EXPECT_TRUE(text.startsWith(heading)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"## 要点"_s));
    }
}

TEST_F(ExportsTest, CuesAreBuiltOncePerRevision)
{
    const std::vector<SubtitleCue> first = Exports::cues(*model, meta.id);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1].text, u"Budget comes first."_s);

    library().saveTranscript({{0, 4, u"Only this."_s}}, meta.id);
    EXPECT_EQ(Exports::cues(*model, meta.id), first) << "same revision: the cached cues";
    model->raiseRevision();
    const std::vector<SubtitleCue> again = Exports::cues(*model, meta.id);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].text, u"Only this."_s);
}

TEST_F(ExportsTest, DragFileNamesAreSafeAndFitTheFileSystem)
{
    struct Case {
        QString title, name;
    };
    const std::vector<Case> cases = {
        {u"a/b:c"_s, u"a-b-c.md"_s},
        {QString(), u"录音.md"_s},
        // 3 bytes each, and 38 for the temporary name it is written under: 71 × 3 + 3 + 38 = 254.
        {QString(120, u'长'), QString(71, u'长') + u".md"_s},
        {QString(300, u'x'), QString(214, u'x') + u".md"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exports::dragFileName(c.title), c.name) << c.title.toStdString();

    const QString folder = Exports::dragFolder();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const auto first = Exports::dragFile(*model, meta.id, folder);
    const auto second = Exports::dragFile(*model, meta.id, folder);
    ASSERT_TRUE(first && second);
    EXPECT_NE(QFileInfo(*first).path(), QFileInfo(*second).path());
    EXPECT_EQ(QFileInfo(*first).fileName(), u"周会- 预算-招聘.md"_s);
    // The notes folder's text: its front matter, then the note.
    const QString dragged0 = QString::fromUtf8(readFile(*first));
    EXPECT_EQ(dragged0, Exports::noteText(*model, meta.id));
    EXPECT_TRUE(dragged0.startsWith(u"---\n"_s)) << dragged0.left(80).toStdString();
    EXPECT_TRUE(dragged0.endsWith(*Exports::markdown(*model, meta.id)));

    // A title too long for a file name is dragged under as much of it as fits.
    SessionMeta longer = meta;
    longer.title = QString(120, u'长');
    library().save(longer);
    model->reloadSessions();
    const auto dragged = Exports::dragFile(*model, meta.id, folder);
    ASSERT_TRUE(dragged);
    EXPECT_EQ(QFileInfo(*dragged).fileName(), QString(71, u'长') + u".md"_s);
}

}  // namespace
