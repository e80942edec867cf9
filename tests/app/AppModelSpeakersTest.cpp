#include "JobsFixture.h"

#include "Conversations.h"
#include "aitools/Speakers.h"
#include "library/TranscriptEdits.h"
#include "recording/AudioFiles.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>

#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;
using Kind = ProviderProfile::Kind;

// The speaker job on the app's own diariser, with the transcription and
// summary jobs around it.
class AppModelSpeakersTest : public JobsFixture {
protected:
    void SetUp() override
    {
        JobsFixture::SetUp();
        services.speakers = std::make_shared<SpeakerService>(); // the real one
    }

    // A LibriVox reader and an espeak-ng voice taking turns, as raw audio.pcm
    // and the audio.m4a the recorder makes of it.
    bool writeTwoPeople(const QString& id)
    {
        const std::vector<Utterance> reader = librivox();
        if (reader.empty())
            return false;
        QTemporaryDir folder;
        std::vector<qint16> all;
        const auto silence = [&](double seconds) { all.insert(all.end(), std::size_t(seconds * 16000), 0); };
        for (std::size_t i = 0; i < std::min<std::size_t>(reader.size(), 3); ++i) {
            silence(0.6);
            all.insert(all.end(), reader[i].samples.begin(), reader[i].samples.end());
            silence(0.6);
            const Conversation other = espeakMonologue(0, 6, unsigned(i + 1), folder.path());
            for (float x : other.samples)
                all.push_back(qint16(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)));
        }
        writeFile(library().rawAudioURL(id), bytesOf(all));
        AudioFiles::compress(library().rawAudioURL(id), library().audioURL(id));
        return QFile::exists(library().audioURL(id));
    }

    static std::set<QString> speakersOf(const SpeakerFile& file)
    {
        std::set<QString> ids;
        for (const SpeakerTurn& t : file.turns)
            ids.insert(t.speaker);
        return ids;
    }
};

// A recording left needing its transcript is transcribed by PocketSphinx, its
// two people are told apart into speakers.json, and then the summary is
// written by the model service on 127.0.0.1.
TEST_F(AppModelSpeakersTest, TranscriptSpeakersAndSummaryOfTwoPeople)
{
    ORLATCH_NEED(speechRecognitionInstalled() && espeakAvailable(),
                 "pocketsphinx-testdata, pocketsphinx-en-us and espeak-ng");
    connect(Kind::openAICompatible);
    SessionMeta meta = addRecording(2);
    meta.duration = 120;
    meta.locale = u"en-US"_s;
    meta.needsTranscript = true;
    library().save(meta);
    ASSERT_TRUE(writeTwoPeople(meta.id));
    QTemporaryDir runtime;
    const ScopedEnv ownRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    AppModel& m = makeScripted();
    QStringList speakerTexts;
    QObject::connect(&m, &AppModel::speakerJobsChanged, &m, [&] {
        if (m.speakerJobs().contains(meta.id))
            speakerTexts.append(m.speakerJobs().value(meta.id));
    });

    emit scripted->finished(meta);
    ASSERT_TRUE(m.jobs().contains(meta.id));
    // About 16 CPU-seconds here, nearly all PocketSphinx's over 45 s of speech: beside three
    // hogs a core and the rest of the suite the job took over 180 s. The limit stays inside the
    // suite's ten minutes for a test.
    QString lastStatus;
    ASSERT_TRUE(waitFor(
        [&] {
            lastStatus = m.jobs().value(meta.id).status;
            return !m.jobs().contains(meta.id);
        },
        480'000))
        << "the transcription, the speakers and the summary did not end in 480 s; the job says \""
        << lastStatus.toStdString() << "\", the speakers' \"" << m.speakerJobs().value(meta.id).toStdString() << "\"";
    EXPECT_TRUE(m.transcribeErrors().isEmpty());
    ASSERT_FALSE(library().transcript(meta.id).empty());
    EXPECT_FALSE(library().meta(meta.id)->needsTranscript);

    ASSERT_TRUE(notified(u"总结好了"_s));
    ASSERT_TRUE(library().summary(meta.id));
    const auto file = library().speakers(meta.id);
    ASSERT_TRUE(file);
    EXPECT_EQ(speakersOf(*file).size(), 2u);
    ASSERT_TRUE(file->voices);
    EXPECT_EQ(file->voices->size(), 2);
    EXPECT_EQ(m.speakerFile(meta.id), file);
    EXPECT_TRUE(m.speakerErrors().isEmpty());
    ASSERT_FALSE(speakerTexts.isEmpty());
    EXPECT_EQ(speakerTexts.first(), u"正在区分说话人…"_s);
    EXPECT_TRUE(m.speakerJobs().isEmpty());
    // The summary was asked with the speakers' labels in its text.
    EXPECT_TRUE(std::any_of(peer->exchanges().begin(), peer->exchanges().end(), [](const ModelExchange& e) {
        return e.user.contains(u"说话人 1："_s) || e.user.contains(u"Speaker 1: "_s);
    }));
}

// Transcribing again by PocketSphinx, and restoring, keep the first transcript
// within reach at every step, with the speakers' fixes and the hand edits that
// went with it. One short utterance: the three runs cost a few CPU-seconds.
TEST_F(AppModelSpeakersTest, RetranscribingAndRestoringKeepTheFirstTranscriptWithinReach)
{
    ORLATCH_NEED(speechRecognitionInstalled(), "pocketsphinx-testdata and pocketsphinx-en-us");
    SessionMeta meta = addRecording(2);
    meta.duration = 3;
    meta.locale = u"en-US"_s;
    library().save(meta);
    ASSERT_TRUE(writeSpeech(library().rawAudioURL(meta.id)));
    AudioFiles::compress(library().rawAudioURL(meta.id), library().audioURL(meta.id));
    ASSERT_TRUE(QFile::exists(library().audioURL(meta.id)));
    const std::vector<TranscriptSegment> first{{0, 1.5, u"Written before"_s}, {1.5, 3, u"the recogniser ran."_s}};
    library().saveTranscript(first, meta.id);
    library().saveSpeakers(SpeakerFile({{0, 3, u"S1"_s}}), meta.id);
    QTemporaryDir runtime;
    const ScopedEnv ownRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    AppModel& m = makeScripted();
    // Each run is about a CPU-second here; the limit holds on a machine loaded many times over.
    const auto ends = [&](const char* run) {
        const bool ended = waitFor([&] { return !m.jobs().contains(meta.id); }, 120'000);
        EXPECT_TRUE(ended) << run << " did not end in 120 s; the job says \""
                           << m.jobs().value(meta.id).status.toStdString() << "\"";
        return ended;
    };

    // Again in the same language: the first transcript is kept aside.
    const auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(path(u"transcript.jsonl"_s, meta.id)).constData(), &info) == 0 ? info.st_ino
                                                                                                       : ino_t(0);
    };
    const ino_t firstFile = inode();
    m.retranscribe(meta.id, u"en-US"_s);
    ASSERT_TRUE(m.jobs().contains(meta.id));
    const QString status = m.jobs().value(meta.id).status;
    EXPECT_TRUE(status.startsWith(u"正在从录音重新转写"_s) && status.endsWith(u"…"_s)) << status.toStdString();
    ASSERT_TRUE(ends("the first transcription again"));
    EXPECT_FALSE(m.summaryErrors().contains(meta.id)) << m.summaryErrors().value(meta.id).toStdString();
    const std::vector<TranscriptSegment> second = library().transcript(meta.id);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_NE(inode(), firstFile);
    EXPECT_EQ(m.segments(meta.id), second);
    EXPECT_EQ(TranscriptSegment::lines(readFile(path(u"transcript-before.jsonl"_s, meta.id))), first);
    EXPECT_EQ(library().meta(meta.id)->transcriptRedone, true);
    ASSERT_TRUE(library().speakers(meta.id));
    EXPECT_TRUE(library().speakers(meta.id)->fixesBefore);

    // A second run leaves the first transcript where it is.
    m.retranscribe(meta.id, u"en-US"_s);
    ASSERT_TRUE(ends("the second transcription again"));
    EXPECT_EQ(TranscriptSegment::lines(readFile(path(u"transcript-before.jsonl"_s, meta.id))), first);
    const std::vector<TranscriptSegment> third = library().transcript(meta.id);

    // Restoring brings it back, and keeps the later one aside; twice swaps back.
    m.restoreTranscript(meta.id);
    EXPECT_EQ(library().transcript(meta.id), first);
    EXPECT_EQ(TranscriptSegment::lines(readFile(path(u"transcript-before.jsonl"_s, meta.id))), third);
    EXPECT_FALSE(library().meta(meta.id)->transcriptRedone);
    m.restoreTranscript(meta.id);
    const std::vector<TranscriptSegment> now = library().transcript(meta.id);
    EXPECT_EQ(now, third);
    EXPECT_EQ(TranscriptSegment::lines(readFile(path(u"transcript-before.jsonl"_s, meta.id))), first);
    EXPECT_FALSE(m.summaryErrors().contains(meta.id));

    // Hand edits on the transcript of now: the next run keeps them aside with it, where
    // restoring brings both back (the first transcript can be made again from the sound).
    const auto paragraphs = m.readableParagraphs(meta.id);
    ASSERT_FALSE(paragraphs.empty());
    ParagraphEdit edit;
    edit.start = paragraphs[0].start;
    edit.end = paragraphs[0].end;
    edit.text = u"Corrected by hand."_s;
    ASSERT_FALSE(m.setTranscriptEdits(meta.id, TranscriptEdits{{edit}}));
    m.retranscribe(meta.id, u"en-US"_s);
    ASSERT_TRUE(ends("the third transcription again"));
    EXPECT_FALSE(m.summaryErrors().contains(meta.id)) << m.summaryErrors().value(meta.id).toStdString();
    EXPECT_TRUE(library().edits(meta.id).empty()) << "the new transcript has no edits of its own";
    EXPECT_EQ(TranscriptSegment::lines(readFile(path(u"transcript-before.jsonl"_s, meta.id))), now);
    m.restoreTranscript(meta.id);
    EXPECT_EQ(library().transcript(meta.id), now);
    ASSERT_EQ(library().edits(meta.id).size(), 1u);
    EXPECT_EQ(m.readableParagraphs(meta.id).front().text, u"Corrected by hand."_s);
}

// A speaker edit whose speakers.json cannot be written is kept, said so, and
// written once the file can be written again.
TEST_F(AppModelSpeakersTest, AnUnwrittenSpeakerEditIsReportedAndRetried)
{
    SessionMeta meta = addRecording(2);
    SpeakerFile file({{0, 4, u"S1"_s}, {4, 9, u"S2"_s}});
    library().saveSpeakers(file, meta.id);
    AppModel& m = makeScripted();
    ASSERT_TRUE(m.speakerFile(meta.id));
    // A folder in the file's place: the atomic rename over it fails.
    const QString target = library().speakersURL(meta.id);
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QDir().mkpath(target + u"/blocked"_s));

    m.editSpeakers(meta.id, [](SpeakerFile& f) { Speakers::rename(u"S1"_s, u" Anna "_s, f); });
    EXPECT_EQ(m.speakerFile(meta.id)->names.value(u"S1"_s), u"Anna"_s);
    EXPECT_EQ(m.speakerErrors().value(meta.id), u"说话人的改动暂时没能存进文件，会自动再存；改动还在。"_s);
    EXPECT_TRUE(log().contains(u"speakers.json of "_s + meta.id + u" not saved"_s));

    ASSERT_TRUE(QDir(target).removeRecursively());
    ASSERT_TRUE(waitFor([&] { return library().speakers(meta.id).has_value(); }, 20'000));
    EXPECT_EQ(library().speakers(meta.id)->names.value(u"S1"_s), u"Anna"_s);
    EXPECT_FALSE(m.speakerErrors().contains(meta.id));
}

namespace {

// Two espeak-ng voices taking turns of 6 s, `rounds` times; the first voice's turns.
std::vector<TimeSpan> writeTwoVoices(SessionStore& store, const QString& id, int first, int second, unsigned seed)
{
    QTemporaryDir folder;
    std::vector<qint16> all;
    std::vector<TimeSpan> firstTurns;
    for (int round = 0; round < 3; ++round)
        for (int which = 0; which < 2; ++which) {
            all.insert(all.end(), 8000, 0);
            const double start = double(all.size()) / 16000;
            const Conversation turn =
                espeakMonologue(which == 0 ? first : second, 6, seed + unsigned(round * 2 + which), folder.path());
            for (float x : turn.samples)
                all.push_back(qint16(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)));
            if (which == 0)
                firstTurns.push_back({start, double(all.size()) / 16000});
        }
    writeFile(store.rawAudioURL(id), bytesOf(all));
    AudioFiles::compress(store.rawAudioURL(id), store.audioURL(id));
    return firstTurns;
}

// The speaker who says most in the given stretches.
QString speakerIn(const SpeakerFile& file, const std::vector<TimeSpan>& spans)
{
    QMap<QString, double> time;
    for (const SpeakerTurn& t : file.turns)
        for (const TimeSpan& s : spans)
            time[t.speaker] += std::max(0.0, std::min(t.end, s.end) - std::max(t.start, s.start));
    QString best;
    for (auto it = time.begin(); it != time.end(); ++it)
        if (best.isEmpty() || *it > time.value(best))
            best = it.key();
    return best;
}

} // namespace

// A speaker the user names is learned into the voice book (voices.json, owner
// only), and the same voice in the next recording gets the name by itself; the
// other voice there stays unnamed.
TEST_F(AppModelSpeakersTest, ANamedVoiceIsRecognisedInTheNextRecording)
{
    ORLATCH_NEED(espeakAvailable(), "espeak-ng");
    const SessionMeta one = addRecording(2), two = addRecording(3);
    const std::vector<TimeSpan> annaFirst = writeTwoVoices(library(), one.id, 0, 2, 10);
    const std::vector<TimeSpan> annaSecond = writeTwoVoices(library(), two.id, 0, 1, 30);
    AppModel& m = makeScripted();

    auto job = m.separateSpeakers(one.id, false);
    ASSERT_TRUE(waitFor([&] { return job.isReady(); }, 30'000));
    const auto first = m.speakerFile(one.id);
    ASSERT_TRUE(first && first->voices);
    ASSERT_EQ(speakersOf(*first).size(), 2u);
    const QString anna = speakerIn(*first, annaFirst);
    m.editSpeakers(one.id, [&](SpeakerFile& f) { Speakers::rename(anna, u"Anna"_s, f); });
    ASSERT_EQ(m.voiceBook().size(), 1u);
    EXPECT_EQ(m.voiceBook()[0].name, u"Anna"_s);
    EXPECT_EQ(library().speakers(one.id)->learned.value_or(QMap<QString, QString>()).value(anna), u"Anna"_s);
    const QFileInfo book(VoiceBook::fileURL(m.dataRoot()));
    ASSERT_TRUE(book.exists());
    EXPECT_EQ(book.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    auto again = m.separateSpeakers(two.id, false);
    ASSERT_TRUE(waitFor([&] { return again.isReady(); }, 30'000));
    const auto second = library().speakers(two.id);
    ASSERT_TRUE(second);
    ASSERT_EQ(speakersOf(*second).size(), 2u);
    const QString recognised = speakerIn(*second, annaSecond);
    EXPECT_EQ(second->names.value(recognised), u"Anna"_s);
    EXPECT_EQ(second->recognized.value_or(QMap<QString, QString>()).value(recognised), u"Anna"_s);
    EXPECT_EQ(second->names.size(), 1); // the other voice is nobody known
    EXPECT_TRUE(log().contains(u"speakers "_s + two.id + u": recognized 1 known voice(s)"_s));
}

// Progress reaches the job's text with its percentage cut, not rounded, and a
// report that comes after the job has ended does not bring the job back.
TEST_F(AppModelSpeakersTest, ProgressTextsFollowTheJobOnly)
{
    const SessionMeta meta = addRecording(2);
    AppModel& m = makeScripted();
    m.setSpeakerJob(meta.id, u"正在区分说话人…"_s);
    std::thread([&m, id = meta.id] { AppModel::postSpeakerProgress(&m, id, false, 0.999); }).join();
    ASSERT_TRUE(waitFor([&] { return m.speakerJobs().value(meta.id) == u"正在区分说话人（99%）…"_s; }));
    AppModel::postSpeakerProgress(&m, meta.id, true, 0.379);
    ASSERT_TRUE(waitFor([&] { return m.speakerJobs().value(meta.id) == u"正在下载区分说话人的模型（37%）…"_s; }));
    m.setSpeakerJob(meta.id, std::nullopt);
    AppModel::postSpeakerProgress(&m, meta.id, false, 0.5);
    settle();
    EXPECT_FALSE(m.speakerJobs().contains(meta.id));
}

// Asked for by hand on a recording of one voice, the job writes its file and
// says why the transcript carries no names; run by the chain it says nothing.
TEST_F(AppModelSpeakersTest, OneVoiceByHandSaysSoAndStillWritesTheFile)
{
    ORLATCH_NEED(espeakAvailable(), "espeak-ng");
    const SessionMeta meta = addRecording(2);
    writeTwoVoices(library(), meta.id, 1, 1, 50);
    library().saveTranscript({{0, 20, u"hello there"_s}, {25, 40, u"and more"_s}}, meta.id);
    AppModel& m = makeScripted();
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "by hand" : "by the chain");
        QFile::remove(library().speakersURL(meta.id));
        auto job = m.separateSpeakers(meta.id, manual);
        ASSERT_TRUE(waitFor([&] { return job.isReady(); }, 30'000));
        const auto file = library().speakers(meta.id);
        ASSERT_TRUE(file);
        EXPECT_EQ(speakersOf(*file).size(), 1u);
        EXPECT_EQ(m.speakerErrors().value(meta.id),
                  manual ? u"这条录音里只听出一个人在说话，所以文字稿里不标名字。"_s : QString());
    }
}
