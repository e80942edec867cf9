/*
 * Takes the files the store keeps for a recording through saving, reading, damage and failed
 * writes, each store test in its own temporary home with one recording already made. Readers
 * answer a missing or broken file with an empty result. Writers differ when they fail: the
 * transcript, summary and report throw, while the others return and leave the old file as it was,
 * two of them with a log line. Several tests look at raw bytes, because key order, escapes and
 * layout are part of what is checked. The last test needs no store and picks one plain sentence
 * out of a summary.
 */
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "library/SummaryOneLiner.h"

#include "report/ReportSamples.h"

#include "support/FileSizeLimit.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDir>
#include <QTimeZone>
#include <QFile>

#include <map>

using namespace Qt::StringLiterals;

namespace {

class SessionStoreFiles : public ::testing::Test {
protected:
    // The order of these members matters, since each is built from the one before: the home gives
    // the store its folder, and the store creates the recording whose id the tests use.
    TempHome home;
    SessionStore store{home.path(u"Sessions"_s)};
    QString id = store.create(RecordingKind::online, u"en-US"_s, QDateTime(QDate(2025, 5, 1), QTime(9, 0))).id;

    QString path(const QString& name) const { return store.file(name, id); }
};

}  // namespace

TEST_F(SessionStoreFiles, EveryReaderGivesItsEmptyResultForMissingOrCorruptFiles)
{
    // Run again after each kind of damage, so a new reader added here is checked against missing,
    // broken and misshapen files at once.
    const auto allEmpty = [&] {
        EXPECT_TRUE(store.levels(id).empty());
        EXPECT_TRUE(store.transcript(id).empty());
        EXPECT_FALSE(store.speakers(id));
        EXPECT_TRUE(store.marks(id).empty());
        EXPECT_TRUE(store.slides(id).empty());
        EXPECT_TRUE(store.askHistory(id).empty());
        EXPECT_FALSE(store.translation(id));
        EXPECT_FALSE(store.cleaned(id));
        EXPECT_TRUE(store.edits(id).empty());
        EXPECT_FALSE(store.report(id));
        EXPECT_FALSE(store.summary(id));
        EXPECT_FALSE(store.outline(id));
    };
    allEmpty();
    for (const QString& name : {u"levels.bin"_s, u"transcript.jsonl"_s, u"speakers.json"_s, u"marks.json"_s,
                                u"slides/slides.json"_s, u"ask.json"_s, u"translation.json"_s, u"cleaned.json"_s,
                                u"edits.json"_s, u"report.json"_s})
        writeFile(path(name), "{\"broken\": [");
    // This second write is needed: the broken JSON above is 12 bytes long, which is exactly one
    // sample of three floats and would read as a level.
    writeFile(path(u"levels.bin"_s), "12345678");  // two floats: no whole sample
    // The byte ff can't occur in UTF-8. One bad byte makes the whole text count as missing, and no
    // text with replacement characters comes back.
    writeFile(path(u"summary.md"_s), "\xff\xfe not UTF-8");
    // The byte e4 opens a sequence of three, of which only two are there, as after a write that
    // stopped halfway.
    writeFile(path(u"outline.md"_s), "cut in the middle \xe4\xb8");
    allEmpty();
    // Well-formed JSON of the wrong shape is no better.
    writeFile(path(u"marks.json"_s), R"([{"time":"soon","note":""}])");
    // The half second in askedAt makes the date unreadable, as dates are kept in whole seconds.
    writeFile(path(u"ask.json"_s), R"([{"question":"q","answer":"a","askedAt":"2025-05-01T09:00:00.5Z"}])");
    // One incomplete element empties the whole result. This paragraph has no source text, which
    // the saved form puts between start and text.
    writeFile(path(u"translation.json"_s), R"({"target":"en","paragraphs":[{"start":1,"text":"x"}]})");
    writeFile(path(u"speakers.json"_s), R"({"turns":[{"start":1,"end":2}]})");
    writeFile(path(u"cleaned.json"_s), R"({"terms":[1],"paragraphs":[]})");
    writeFile(path(u"edits.json"_s), R"({"edits":[{"start":1,"text":"no end"}]})");
    allEmpty();
    // And an id that is no recording reads as nothing.
    EXPECT_TRUE(store.marks(u"../x"_s).empty());
    EXPECT_FALSE(store.summary(u".."_s));
}

TEST_F(SessionStoreFiles, Levels)
{
    // The first time has no exact float form and shows what the file loses, while 0.5 and 0.25 are
    // exact in binary and can be compared directly.
    const std::vector<VoiceLevel> levels{{1234.56789, 0.5f, 0.25f}, {0, 1, 0}};
    store.saveLevels(levels, id);
    // Two samples of three floats at four bytes each: 2 * 3 * 4 = 24.
    EXPECT_EQ(QFileInfo(path(u"levels.bin"_s)).size(), 24);
    const auto read = store.levels(id);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].time, double(float(1234.56789)));
    // Guards the test itself: if the chosen time were exact as a float, the line before would say
    // nothing about the loss.
    EXPECT_NE(read[0].time, 1234.56789);
    EXPECT_EQ(read[0].mic, 0.5f);
    EXPECT_EQ(read[1], levels[1]);

    // Both damaged forms below are made from this good copy, not from each other.
    QByteArray bytes = readFile(path(u"levels.bin"_s));
    writeFile(path(u"levels.bin"_s), bytes + "xy");  // 26 bytes: the tail is ignored
    EXPECT_EQ(store.levels(id).size(), 2u);
    writeFile(path(u"levels.bin"_s), bytes.left(20));  // five floats: one sample
    EXPECT_EQ(store.levels(id).size(), 1u);
}

TEST_F(SessionStoreFiles, TranscriptRewriteAndEmptyFile)
{
    const std::vector<TranscriptSegment> segments{{2, 3, u"b"_s}, {0, 1, u"a"_s}};
    store.saveTranscript(segments, id);
    EXPECT_EQ(store.transcript(id), segments);  // the given order, not sorted
    // An empty transcript is still a file, of no bytes, whereas an empty list of edits or a blank
    // outline removes its file.
    store.saveTranscript({}, id);
    EXPECT_TRUE(QFile::exists(store.transcriptURL(id)));
    EXPECT_EQ(QFileInfo(store.transcriptURL(id)).size(), 0);
}

TEST_F(SessionStoreFiles, SummaryAndOutline)
{
    EXPECT_FALSE(store.summary(id));
    store.saveSummary(u"## 要点\n- 一"_s, id);
    EXPECT_EQ(store.summary(id), u"## 要点\n- 一"_s);

    // The outline is trimmed at both ends before it is written. If nothing is left the file is
    // deleted, so an old outline can't stay behind a blank new one.
    store.saveOutline(u"\n  1. 开场\n2. 结尾 \n\n"_s, id);
    EXPECT_EQ(readFile(path(u"outline.md"_s)), "1. 开场\n2. 结尾");
    store.saveOutline(u" \n\t\n"_s, id);
    EXPECT_FALSE(QFile::exists(path(u"outline.md"_s)));
    EXPECT_FALSE(store.outline(id));
}

TEST_F(SessionStoreFiles, MarksAndSlidesAreSortedStably)
{
    // Two marks share the time 10, and their notes must come back in the order given, which a sort
    // that is not stable could swap.
    store.saveMarks({{30, u"c"_s, MarkKind::quote}, {10, u"a"_s, std::nullopt}, {10, u"b"_s, MarkKind::question}}, id);
    QStringList notes;
    for (const Mark& m : store.marks(id))
        notes.append(m.note);
    EXPECT_EQ(notes, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_FALSE(readFile(path(u"marks.json"_s)).contains('\n'));  // compact

    // A file written out of order reads back sorted, equal times in file order.
    writeFile(path(u"marks.json"_s), R"([{"time":30,"note":"z"},{"time":10,"note":"x"},{"time":10,"note":"y","kind":null}])");
    notes.clear();
    for (const Mark& m : store.marks(id))
        notes.append(m.note);
    EXPECT_EQ(notes, (QStringList{u"x"_s, u"y"_s, u"z"_s}));

    // The recording folder is made anew and empty, so no slides folder exists and saveSlides has
    // to create it before it can write the index.
    QDir(store.folder(id)).removeRecursively();
    QDir().mkpath(store.folder(id));
    store.saveSlides({{9, u"b.jpg"_s, u""_s}, {3, u"a.jpg"_s, u"Title\nline"_s}}, id);  // makes the slides folder
    const auto slides = store.slides(id);
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_EQ(slides[0].file, u"a.jpg"_s);
    // The opening bytes fix three things: the slide at 3 is written before the one at 9, time
    // comes before file although that is not alphabetical, and a whole number has no decimal
    // point.
    EXPECT_TRUE(readFile(store.slidesIndexURL(id)).startsWith("[\n  {\n    \"time\" : 3,\n    \"file\" : \"a.jpg\""));
    // No image of this name was ever saved here, so the call builds a path without asking for the
    // file to exist.
    EXPECT_EQ(store.slideImageURL(u"0001_00-00-03.jpg"_s, id), store.slidesFolder(id) + u"/0001_00-00-03.jpg"_s);
    // Only names of the collector's form become a path.
    for (const QString& crafted : {u"../meta.json"_s, u"slides.json"_s, u"report"_s, u"a.jpg"_s, u"0001_00-00-03.jpg/x"_s})
        EXPECT_THROW(store.slideImageURL(crafted, id), SessionStoreError) << crafted.toStdString();
}

TEST_F(SessionStoreFiles, AskHistorySpeakersAndTranslation)
{
    // The later question stands first, so a sort by date on either side would show up as a changed
    // order.
    const std::vector<AskEntry> asked{{u"q1"_s, u"a/1"_s, QDateTime(QDate(2025, 5, 2), QTime(8, 0), QTimeZone::utc())},
                                      {u"q0"_s, u"a0"_s, QDateTime(QDate(2025, 5, 1), QTime(8, 0), QTimeZone::utc())}};
    store.saveAskHistory(asked, id);
    EXPECT_EQ(store.askHistory(id), asked);  // file order, not sorted
    EXPECT_TRUE(readFile(path(u"ask.json"_s)).contains("\"askedAt\" : \"2025-05-02T08:00:00Z\""));
    EXPECT_TRUE(readFile(path(u"ask.json"_s)).contains("a\\/1"));

    SpeakerFile speakers({{0, 4, u"SPEAKER_00"_s}, {4, 9, u"SPEAKER_01"_s}});
    speakers.names.insert(u"SPEAKER_00"_s, u"王老师"_s);
    speakers.voices = QMap<QString, std::vector<float>>{{u"SPEAKER_00"_s, {0.1f, -2.5f}}};
    store.saveSpeakers(speakers, id);
    EXPECT_EQ(store.speakers(id), speakers);
    // Speakers are stored compactly with their keys in alphabetical order. The translation further
    // down is compact too, but its keys keep an order of their own, target before paragraphs.
    EXPECT_TRUE(readFile(store.speakersURL(id)).startsWith("{\"extra\":[],\"fixes\":{},\"kept\":[],\"merged\":{},"));
    // The voice is written with the shortest digits that give the same float. Going through double
    // would write 0.10000000149011612 in place of 0.1.
    EXPECT_TRUE(readFile(store.speakersURL(id)).contains("[0.1,-2.5]"));

    TranscriptTranslation translation{u"en"_s, {{0.1, u"你好"_s, u"Hello"_s}}};
    store.saveTranslation(translation, id);
    EXPECT_EQ(store.translation(id), translation);
    // Text outside ASCII is stored as it is, not as escapes, so the file stays readable.
    EXPECT_EQ(readFile(path(u"translation.json"_s)),
              R"({"target":"en","paragraphs":[{"start":0.1,"source":"你好","text":"Hello"}]})");
    store.deleteTranslation(id);
    store.deleteTranslation(id);  // a missing file is no failure
    EXPECT_FALSE(store.translation(id));
}

TEST_F(SessionStoreFiles, TextsOpeningWithAByteOrderMarkReadBackTheSame)
{
    // At the front of a text this character is content, but a decoder may take it for a byte order
    // mark and drop it. It is put before map keys as well as values, since both have to survive.
    const QString bom(QChar(0xFEFF));
    SpeakerFile speakers({{0, 4, bom + u"SPEAKER_00"_s}});
    speakers.names.insert(bom + u"SPEAKER_00"_s, bom + u"王老师"_s);
    const std::vector<TranscriptSegment> segments{{0, 1, bom + u"开场"_s}};
    const std::vector<AskEntry> asked{{bom + u"q"_s, bom + u"a"_s,
                                       QDateTime(QDate(2025, 5, 2), QTime(8, 0), QTimeZone::utc())}};
    store.saveSpeakers(speakers, id);
    store.saveTranscript(segments, id);
    store.saveAskHistory(asked, id);
    // The first pass reads what the store has just written, with the mark as an escape. The second
    // puts the three raw UTF-8 bytes in its place and must read the same. The order counts,
    // because the raw pass overwrites the files.
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "written raw, as before" : "written now");
        if (raw)
            for (const QString& name : {u"speakers.json"_s, u"transcript.jsonl"_s, u"ask.json"_s})
                writeFile(path(name), readFile(path(name)).replace("\\ufeff", "\xEF\xBB\xBF"));
        EXPECT_EQ(store.speakers(id), speakers);
        EXPECT_EQ(store.transcript(id), segments);
        EXPECT_EQ(store.askHistory(id), asked);
    }
}

TEST_F(SessionStoreFiles, AVoiceBeyondFloatRangeIsLeftOutAndTheFileStaysWritable)
{
    // The value 0.125 is what the loop looks for in the file, so no other number in these speakers
    // may be written with the same digits.
    SpeakerFile speakers({{0, 4, u"SPEAKER_00"_s}, {4, 9, u"SPEAKER_01"_s}});
    speakers.voices = QMap<QString, std::vector<float>>{{u"SPEAKER_00"_s, {0.125f, 0.5f}},
                                                        {u"SPEAKER_01"_s, {0.25f, 0.5f}}};
    store.saveSpeakers(speakers, id);
    // A float ends near 3.4e38. The first value fits a double but lies far beyond that, and the
    // second is just past the limit on the negative side.
    for (const QByteArray& huge : {QByteArray("1e166"), QByteArray("-3.5e38")}) {
        SCOPED_TRACE(huge.toStdString());
        // The number is changed in the file's text because a vector of floats could not hold it.
        writeFile(store.speakersURL(id), readFile(store.speakersURL(id)).replace("0.125", huge));
        auto read = store.speakers(id);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->voices);
        // The speaker with the bad number loses the whole voice, not one entry of it, and the
        // other voice stays.
        EXPECT_EQ(read->voices->keys(), QStringList{u"SPEAKER_01"_s});
        // A rename is saved, not dropped.
        read->names.insert(u"SPEAKER_00"_s, u"王老师"_s);
        store.saveSpeakers(*read, id);
        EXPECT_EQ(store.speakers(id)->names.value(u"SPEAKER_00"_s), u"王老师"_s);
        // Puts 0.125 back into the file, as the save before left that voice out and the next value
        // would find nothing to replace.
        store.saveSpeakers(speakers, id);
    }
}

TEST_F(SessionStoreFiles, CleanedAndEdits)
{
    EXPECT_FALSE(store.cleaned(id));
    CleanupState state;
    state.terms = QStringList{u"ChatGPT"_s};
    state.paragraphs = {{0, 2.5, u"改过的"_s}};
    store.saveCleaned(state, id);
    EXPECT_EQ(store.cleaned(id), state);
    store.deleteCleaned(id);
    EXPECT_FALSE(store.cleaned(id));

    EXPECT_TRUE(store.edits(id).empty());
    // The second edit has no text but has its flag set, so a missing text must come back as
    // missing and not as an empty string.
    const std::vector<ParagraphEdit> edits{{0, 2.5, u"手改"_s, false, {}}, {10, 12, std::nullopt, true, {}}};
    store.saveEdits(edits, id);
    EXPECT_EQ(store.edits(id), edits);
    // Edits are spread over several lines with a space before the colon, in contrast to the
    // compact marks.
    EXPECT_TRUE(readFile(store.editsURL(id)).startsWith("{\n  \"edits\" : ["));
    // Having no edits means having no file, and the reader gives the same empty list for that.
    store.saveEdits({}, id);
    EXPECT_FALSE(QFile::exists(store.editsURL(id)));
    EXPECT_TRUE(store.edits(id).empty());
}

TEST_F(SessionStoreFiles, FailedWritesLeaveTheOldFileWhole)
{
    // Small files of each kind are saved before the limit begins, so each failing save below has
    // old content that must survive.
    store.saveTranscript({{0, 1, u"old"_s}}, id);
    store.saveSummary(u"old summary"_s, id);
    store.saveMarks({{1, u"old"_s, std::nullopt}}, id);
    store.saveTranslation({u"en"_s, {}}, id);
    store.saveEdits({{0, 1, u"old"_s, false, {}}}, id);
    store.saveLevels({{1, 0.5f, 0.5f}}, id);
    store.saveOutline(u"old outline"_s, id);
    store.saveSpeakers(SpeakerFile({{0, 1, u"SPEAKER_00"_s}}), id);
    store.saveSlides({{1, u"a.jpg"_s, u"old"_s}}, id);
    const QDateTime asked(QDate(2025, 5, 1), QTime(8, 0), QTimeZone::utc());
    store.saveAskHistory({{u"old"_s, u"a"_s, asked}}, id);
    CleanupState cleaned;
    cleaned.terms = QStringList{u"old"_s};
    store.saveCleaned(cleaned, id);
    const Report report = ReportSamples::full();
    store.saveReport(report, id);
    // Reads from the disk and not through the store, so a change that still decodes to the same
    // value would be noticed too.
    const auto before = [&](const QString& name) { return readFile(path(name)); };
    // These files are compared byte for byte. Those not listed are read back through the store
    // further down, and the report is checked both ways.
    const QStringList quiet{u"levels.bin"_s, u"outline.md"_s, u"speakers.json"_s, u"slides/slides.json"_s,
                            u"ask.json"_s, u"cleaned.json"_s, u"report.json"_s};
    std::map<QString, QByteArray> old;
    for (const QString& name : quiet)
        old[name] = before(name);

    const QString big(5000, u'x');
    {
        // The limit belongs to this block, which closes before the log is flushed and read.
        FileSizeLimit limit(2000);
        EXPECT_THROW(store.saveTranscript({{0, 1, big}}, id), SessionStoreError);
        EXPECT_THROW(store.saveSummary(big, id), SessionStoreError);
        store.saveMarks({{1, big, std::nullopt}}, id);             // fails quietly
        store.saveTranslation({u"en"_s, {{0, big, big}}}, id);     // fails with a log line
        store.saveEdits({{0, 1, big, false, {}}}, id);              // fails with a log line
        // At 12 bytes a sample, 500 levels make 6000 bytes, well over the limit.
        store.saveLevels(std::vector<VoiceLevel>(500, VoiceLevel{2, 1, 1}), id);  // the others fail quietly
        store.saveOutline(big, id);
        SpeakerFile speakers({{0, 1, big}});
        store.saveSpeakers(speakers, id);
        store.saveSlides({{1, u"a.jpg"_s, big}}, id);
        store.saveAskHistory({{big, big, asked}}, id);
        CleanupState bigger;
        bigger.terms = QStringList{big};
        store.saveCleaned(bigger, id);
        Report longer = report;
        longer.title = big;
        EXPECT_THROW(store.saveReport(longer, id), SessionStoreError);
    }
    for (const QString& name : quiet)
        EXPECT_EQ(before(name), old[name]) << name.toStdString();
    EXPECT_EQ(store.report(id), report);
    EXPECT_EQ(store.transcript(id), (std::vector<TranscriptSegment>{{0, 1, u"old"_s}}));
    EXPECT_EQ(store.summary(id), u"old summary"_s);
    EXPECT_EQ(store.marks(id).at(0).note, u"old"_s);
    // A translation without paragraphs is still a translation, so the reader must return the
    // target with an empty list and not nothing.
    EXPECT_EQ(store.translation(id), (TranscriptTranslation{u"en"_s, {}}));
    EXPECT_EQ(store.edits(id).at(0).text, u"old"_s);
    // Log lines may still be waiting to be written, so they are flushed before the file is read.
    AppLog::flush();
    const QByteArray log = readFile(AppLog::folder() + u"/orlatch.log"_s);
    EXPECT_TRUE(log.contains("ERROR saving translation failed: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("ERROR saving hand edits failed: ")) << log.toStdString();
    QStringList files = store.files(id);
    // Drops the names without a leading dot. What remains would be temporary files that a failed
    // save left in the folder.
    files.removeIf([](const QString& f) { return !f.startsWith(u'.'); });
    EXPECT_TRUE(files.isEmpty()) << files.join(u", "_s).toStdString();  // no temporary files left

    // Into a folder that no longer exists: the summary throws, marks fail silently.
    QDir(store.folder(id)).removeRecursively();
    EXPECT_THROW(store.saveSummary(u"x"_s, id), SessionStoreError);
    store.saveMarks({{1, u"x"_s, std::nullopt}}, id);
}

TEST_F(SessionStoreFiles, Report)
{
    EXPECT_FALSE(store.report(id));
    const Report report = ReportSamples::full();
    store.saveReport(report, id);
    EXPECT_EQ(store.report(id), report);
    const QByteArray before = readFile(path(u"report.json"_s));

    Report broken = report;
    // JSON has no form for NaN, so this save has to fail, and it must do so without touching the
    // good report, as the comparison of bytes shows.
    broken.duration = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(store.saveReport(broken, id), SessionStoreError);
    EXPECT_EQ(readFile(path(u"report.json"_s)), before);

    // This is valid JSON, but a number for the title makes the whole report unreadable, not just
    // that field.
    writeFile(path(u"report.json"_s), "{\"title\": 3}");
    EXPECT_FALSE(store.report(id));
}

TEST(SummaryOneLiner, Cases)
{
    // The line after a one-sentence heading is preferred, and blank lines between them are
    // skipped. If there is no such line, or cleaning leaves nothing of it, the first line of body
    // text is taken, past headings and rules. Cleaning removes the list marker, bold marks,
    // backquotes and a clock in brackets, so "* `Ship` it [1:02]" becomes "Ship it".
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"# 标题\n\n## 一句话总结\n\n- **先做原型再定方案** [00:12:30] \n\n## 要点\n- 别的"_s, u"先做原型再定方案"_s},
        {u"## In Short\n* `Ship` it [1:02]\n"_s, u"Ship it"_s},
        {u"# 标题\n---\n\n第一段 **正文**。\n第二段"_s, u"第一段 正文。"_s},
        {u"## 一句话\n## 下一节\n正文"_s, u"正文"_s},     // the heading's next line is a heading: fall back
        {u"## 一句话\n\n- [00:01:00]\n真正的正文"_s, u"真正的正文"_s},  // cleaned to nothing: fall back
        {u"# 只有标题\n## 还是标题\n---\n"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& [summary, gist] : cases)
        EXPECT_EQ(summaryOneLiner(summary), gist) << summary.toStdString();
}
