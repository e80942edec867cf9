// The AI-read writer over the app's own source: what it writes is what the central
// model shows.

#include "ModelFixture.h"

#include "aitools/AIRead.h"
#include "aitools/AIReadCoding.h"
#include "aitools/AIReadWriter.h"
#include "app/AppDelegate.h"
#include "app/ModelAIReadSource.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Four recordings stand in the library: days 1 and 2 are ready, day 3 is still recording, and day
// 4 is ready but waits for the user to keep it. Only the first two get a file, so a first full
// pass counts 2. Each test drives the writer and then compares files, log lines and passes, which
// collects the count of every finished pass in order.
class AIReadWriterTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The writer does nothing without this setting, so every test starts with it on, and the
        // first one takes it away again.
        Settings::standard().set(AIReadWriter::enabledKey, true);
        ready1 = add(1, SessionMeta::State::ready);
        ready2 = add(2, SessionMeta::State::ready);
        recording = add(3, SessionMeta::State::recording);
        waiting = add(4, SessionMeta::State::ready, true);
        // The four recordings are saved before make() is called, so they are already on disk when
        // the source is built.
        source = std::make_unique<ModelAIReadSource>(make());
        QObject::connect(&writer, &AIReadWriter::passFinished, [this](int n) { passes.push_back(n); });
    }

    void TearDown() override
    {
        // The source was built over what the base fixture made, so it goes before the base tears
        // that down.
        source.reset();
        ModelFixture::TearDown();
    }

    // Saves one recording with a two-part transcript. The segments end at 4 s and start again at
    // 10 s, and the tests read them back as two paragraphs, the second at index 1.
    QString add(int day, SessionMeta::State state, bool awaitingKeep = false)
    {
        SessionMeta m = addRecording(day, u"Recording %1"_s.arg(day));
        m.state = state;
        m.duration = 30;
        if (awaitingKeep)
            m.awaitingKeep = true;
        library().save(m);
        library().saveTranscript({{0, 4, u"第一句 hello"_s}, {10, 14, u"chat gpt 很好用"_s}}, m.id);
        return m.id;
    }

    // One request, waited out.
    void pass(AIReadWriter& w)
    {
        // A pass gives way between files, so schedule() can return while it is still running; the
        // files may be read only after the wait.
        w.schedule(source.get());
        ASSERT_TRUE(waitFor([&] { return !w.isRunning(); }));
    }
    void pass() { pass(writer); }

    QString aiRead(const QString& id) { return path(AIRead::fileName, id); }
    AIReadFile decoded(const QString& id) { return AIReadCoding::decodeFile(readFile(aiRead(id))); }
    static QString marker() { return AppPaths::root() + u"/ai-access.json"_s; }
    static QByteArray log()
    {
        // Lines may still be buffered, so they are flushed before the file is read.
        AppLog::flush();
        return readFile(AppLog::folder() + u"/orlatch.log"_s);
    }

    std::unique_ptr<AIReadSource> source;
    AIReadWriter writer;
    std::vector<int> passes;
    QString ready1, ready2, recording, waiting;
};

}  // namespace

TEST_F(AIReadWriterTest, NothingWhileTheLinkIsOff)
{
    // A missing key counts as off just as a stored false does.
    Settings::standard().remove(AIReadWriter::enabledKey);
    writer.schedule(source.get());
    Settings::standard().set(AIReadWriter::enabledKey, false);
    writer.schedule(source.get());
    // No wait is needed here: a pass that had begun would show as running straight after
    // schedule().
    EXPECT_FALSE(writer.isRunning());
    EXPECT_TRUE(passes.empty());
    EXPECT_FALSE(QFileInfo::exists(aiRead(ready1)));
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

TEST_F(AIReadWriterTest, WritesFinishedRecordingsAndTheMarker)
{
    // A recording that waits for the keep is passed over completely: a file already in its place
    // is neither rewritten nor removed.
    writeFile(aiRead(waiting), "kept as it is");
    pass();
    EXPECT_EQ(passes, std::vector<int>{2});
    const AIReadFile one = decoded(ready1);
    EXPECT_EQ(one.id, ready1);
    EXPECT_EQ(one.title, u"Recording 1"_s);
    EXPECT_EQ(one.paragraphs.size(), 2u);
    // The file carries the fingerprint of the inputs it was built from, recomputed here from the
    // library. A later launch goes by it to tell a current file from a stale one.
    EXPECT_EQ(one.source,
              AIRead::fingerprint(AIRead::inputs(library(), ready1, source->libraryRoot()), u"zh"_s));
    EXPECT_TRUE(QFileInfo::exists(aiRead(ready2)));
    EXPECT_FALSE(QFileInfo::exists(aiRead(recording)));
    EXPECT_EQ(readFile(aiRead(waiting)), "kept as it is");
    const AIReadyMarker m = AIReadCoding::decodeMarker(readFile(marker()));
    EXPECT_EQ(m.version, 1);
    EXPECT_LE(std::abs(m.updatedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
    // The second number counts every recording, also the two that were passed over.
    EXPECT_TRUE(log().contains("ai-read: wrote 2 of 4\n"));
}

// The file holds the readable transcript as the app shows it: segments in time
// order, the proofread text, the model's replacement rules, then the hand edits.
TEST_F(AIReadWriterTest, TheFileHoldsTheTranscriptTheAppShows)
{
    const QString id = ready1;
    // Saved out of time order. The parts at 0 and 2 s fall under the proofread paragraph 0 to 4
    // and become "The first part."; the one at 20 s gets the replacement rule; the one at 30 s
    // stays as it is; the one at 40 s is struck by the edit. Five segments give three paragraphs.
    library().saveTranscript({{30, 32, u"third"_s},
                              {20, 22, u"ChatGPT 和 gpt"_s},
                              {0, 2, u"teh first"_s},
                              {2, 4, u"part"_s},
                              {40, 42, u"struck"_s}},
                             id);
    CleanupState cleaned;
    cleaned.paragraphs = {{0, 4, u"The first part."_s}};
    library().saveCleaned(cleaned, id);
    library().saveEdits({{40, 42, std::nullopt, true, {}}}, id);
    // An ASCII spelling matches only as a whole word: "ChatGPT" keeps its "GPT".
    model->addReplacementRule(u"gpt"_s, u"GPT-4"_s);

    pass();
    std::vector<QString> written;
    for (const AIReadParagraph& p : decoded(id).paragraphs)
        written.push_back(p.text);
    EXPECT_EQ(written, (std::vector<QString>{u"The first part."_s, u"ChatGPT 和 GPT-4"_s, u"third"_s}));
    std::vector<QString> shown;
    // The same paragraphs asked of the model; only white space at the ends may differ from what
    // was written.
    for (const TranscriptParagraph& p : model->readableParagraphs(id))
        shown.push_back(p.text.trimmed());
    EXPECT_EQ(written, shown);
}

TEST_F(AIReadWriterTest, LaterPassesTouchOnlyWhatChanged)
{
    pass();
    // The marker holds the time of its update, so unchanged bytes show that a pass with nothing to
    // write leaves it alone.
    const QByteArray markerBytes = readFile(marker());
    const QByteArray before = readFile(aiRead(ready2));
    pass();
    EXPECT_EQ(passes, (std::vector<int>{2, 0}));
    EXPECT_EQ(readFile(marker()), markerBytes);

    // A deleted file stays away until its inputs change; a deleted marker comes back.
    QFile::remove(aiRead(ready1));
    // Within one writer's life the inputs decide, not whether the file is there; the marker is
    // checked for its presence.
    QFile::remove(marker());
    pass();
    EXPECT_EQ(passes.back(), 0);
    EXPECT_FALSE(QFileInfo::exists(aiRead(ready1)));
    EXPECT_TRUE(QFileInfo::exists(marker()));

    // Marks belong to the inputs of one recording, so a single file is rewritten and the other
    // keeps its bytes.
    library().saveMarks({{12, u"look here"_s, MarkKind::lookup}}, ready1);
    pass();
    EXPECT_EQ(passes.back(), 1);
    EXPECT_EQ(decoded(ready1).marks, (std::vector<AIReadMoment>{{12, u"look here"_s}}));
    EXPECT_EQ(readFile(aiRead(ready2)), before);
    EXPECT_TRUE(log().contains("ai-read: wrote 1 of 4\n"));

    // The replacement rules feed every file.
    model->addReplacementRule(u"chat gpt"_s, u"ChatGPT"_s);
    pass();
    EXPECT_EQ(passes.back(), 2);
    EXPECT_EQ(decoded(ready2).paragraphs[1].text, u"ChatGPT 很好用"_s);
}

TEST_F(AIReadWriterTest, AfterALaunchCurrentFilesStay)
{
    pass();
    // Hand-edited content under the current fingerprint is left alone.
    AIReadFile edited = decoded(ready1);
    // Only the title changes. The fingerprint is encoded again as it was, so the file still counts
    // as current.
    edited.title = u"Edited by hand"_s;
    writeFile(aiRead(ready1), AIReadCoding::encode(edited));
    // A file that cannot be decoded has no fingerprint to match and is written anew.
    writeFile(aiRead(ready2), "{broken");
    QFile::remove(marker());

    // A new writer has no memory of the earlier pass and must judge by the files on disk.
    AIReadWriter relaunched;
    std::vector<int> counts;
    QObject::connect(&relaunched, &AIReadWriter::passFinished, [&](int n) { counts.push_back(n); });
    pass(relaunched);
    EXPECT_EQ(counts, std::vector<int>{1});  // only the broken one
    EXPECT_EQ(decoded(ready1).title, u"Edited by hand"_s);
    EXPECT_EQ(decoded(ready2).title, u"Recording 2"_s);
    EXPECT_TRUE(QFileInfo::exists(marker()));
}

TEST_F(AIReadWriterTest, RequestsDuringAPassFoldIntoOneMore)
{
    writer.schedule(source.get());
    ASSERT_TRUE(writer.isRunning());  // the pass yields after its first built file
    writer.schedule(source.get());
    writer.schedule(source.get());
    ASSERT_TRUE(waitFor([&] { return !writer.isRunning(); }));
    // Two requests during the pass give one further pass, not two, and it finds nothing changed:
    // 2, then 0.
    EXPECT_EQ(passes, (std::vector<int>{2, 0}));
}

TEST_F(AIReadWriterTest, ChangesSettleBeforeAPass)
{
    writer.setDebounce(30);
    writer.start(source.get());
    writer.start(source.get());  // a second start adds nothing
    // start() brings on a pass by itself. These renames come before it has settled and fold into
    // it, so one pass writes both files with the last title.
    model->rename(ready1, u"One"_s);
    model->rename(ready1, u"Uno"_s);
    ASSERT_TRUE(waitFor([&] { return passes.size() == 1 && !writer.isRunning(); }));
    // Three quick changes to one recording settle into one pass that writes one file.
    model->rename(ready2, u"Two"_s);
    model->rename(ready2, u"Dos"_s);
    model->rename(ready2, u"Deux"_s);
    ASSERT_TRUE(waitFor([&] { return passes.size() == 2 && !writer.isRunning(); }));
    EXPECT_EQ(passes, (std::vector<int>{2, 1}));
    EXPECT_EQ(decoded(ready1).title, u"Uno"_s);
    EXPECT_EQ(decoded(ready2).title, u"Deux"_s);
}

TEST_F(AIReadWriterTest, AFailedWriteIsLoggedAndTriedAgain)
{
    // Nothing can be renamed over a folder, not even by root.
    QDir().mkpath(aiRead(ready1));
    QDir().mkpath(marker());
    pass();
    // One failure does not end the pass: the other recording is still written and counted.
    EXPECT_EQ(passes, std::vector<int>{1});
    const QByteArray lines = log();
    EXPECT_TRUE(lines.contains((u"ai-read "_s + ready1 + u": "_s).toUtf8()));
    EXPECT_TRUE(lines.contains("ai-access: "));
    QDir(aiRead(ready1)).removeRecursively();
    QDir(marker()).removeRecursively();
    // A failed recording is not remembered as done, so it is tried again with unchanged inputs,
    // unlike a file deleted after it was written.
    pass();
    EXPECT_EQ(passes.back(), 1);
    EXPECT_TRUE(QFileInfo(aiRead(ready1)).isFile());
    EXPECT_TRUE(QFileInfo(marker()).isFile());
}

// At quit the writer ends its pass and follows the model no longer.
TEST_F(AIReadWriterTest, StopsAtQuit)
{
    writer.setDebounce(10);
    writer.start(source.get());
    ASSERT_TRUE(waitFor([&] { return passes.size() == 1 && !writer.isRunning(); }));
    // With both titles changed the pass has two files to write, so stop() falls between them.
    model->rename(ready1, u"One"_s);
    model->rename(ready2, u"Two"_s);
    writer.schedule(source.get());
    ASSERT_TRUE(writer.isRunning());  // yielded after its first file, the newer recording
    writer.stop();
    EXPECT_FALSE(writer.isRunning());
    // After stop() a direct request and a change in the model are both ignored.
    writer.schedule(source.get());
    model->rename(ready1, u"Uno"_s);
    EXPECT_FALSE(writer.isRunning());
    // Well past the debounce time: neither the dropped pass nor a settled change goes on.
    EXPECT_FALSE(waitFor([&] { return passes.size() > 1; }, 300));
    // The file written before the stop has its new title, the other still the one from the first
    // pass.
    EXPECT_EQ(decoded(ready2).title, u"Two"_s);
    EXPECT_EQ(decoded(ready1).title, u"Recording 1"_s);
}

TEST_F(AIReadWriterTest, TheAppStopsTheSharedWriterAsItEnds)
{
    // This stops the writer shared by the whole process; the other tests use the fixture's own.
    AppDelegate().applicationWillTerminate();
    // The setting is on and two recordings are ready, so only the stop keeps this request from
    // writing.
    AIReadWriter::refresh(source.get());
    EXPECT_FALSE(AIReadWriter::shared().isRunning());
    EXPECT_FALSE(QFileInfo::exists(aiRead(ready2)));
}
