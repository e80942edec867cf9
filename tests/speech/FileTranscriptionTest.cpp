#include "core/AppLog.h"
#include "platform/media/MediaError.h"
#include "recording/AudioFiles.h"
#include "speech/LocaleSet.h"
#include "speech/ReadableAudio.h"
#include "speech/SpeechFixtures.h"
#include "speech/TranscribeError.h"
#include "speech/TranscribeSpeed.h"

#include "support/Need.h"
#include "support/RawAudio.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    std::vector<TranscriptSegment> segments;
    std::vector<double> progress;
    QString error;  // the kind of error, empty on success
    bool heldItsLanguage = false;  // in use at every progress report

    QString text() const
    {
        QStringList texts;
        for (const TranscriptSegment& s : segments)
            texts << s.text;
        return texts.join(u' ');
    }
};

QCoro::Task<Outcome> transcribed(QString path, QString locale)
{
    Outcome out;
    auto progress = std::make_shared<std::vector<double>>();
    auto held = std::make_shared<std::atomic_bool>(true);
    try {
        auto transcribing = LiveTranscriber::transcribeFile(path, locale, {}, [progress, held, locale](double end) {
            progress->push_back(end);
            if (!LocaleSet::shared().ids().contains(locale))
                *held = false;
        });
        out.segments = co_await std::move(transcribing);
    } catch (const TranscribeError&) {
        out.error = u"TranscribeError"_s;
    } catch (const MediaError&) {
        out.error = u"MediaError"_s;
    }
    out.progress = *progress;
    out.heldItsLanguage = *held;
    co_return out;
}

// A recording's audio.m4a (moov at the front) cut short at the end, as a file
// copied or downloaded partly: it states the whole length but holds less.
QString cutM4a(const QString& folder, const std::vector<qint16>& samples, double missingSeconds)
{
    const QString raw = folder + u"/audio.pcm"_s;
    writeFile(raw, bytesOf(samples));
    const QString m4a = folder + u"/audio.m4a"_s;
    AudioFiles::compress(raw, m4a);
    const QByteArray whole = readFile(m4a);
    writeFile(m4a, whole.left(whole.size() - qsizetype(missingSeconds * AudioFiles::bitRate / 8)));
    return m4a;
}

class FileTranscriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(usEnglishModelInstalled(), "pocketsphinx-en-us");
        for (const Utterance& u : librivox()) {
            said += (said.isEmpty() ? u""_s : u" "_s) + u.reference;
            samples.insert(samples.end(), u.samples.begin(), u.samples.end());
            const auto pause = silence(0.5);
            samples.insert(samples.end(), pause.begin(), pause.end());
        }
        ASSERT_FALSE(samples.empty()) << "needs pocketsphinx-testdata";
        runtime = home.path(u"run"_s);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    QString log() const
    {
        AppLog::flush();
        return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
    }

    TempHome home;
    QString runtime;
    QString said;  // LibriVox utterances, one after the other
    std::vector<qint16> samples;
};

}  // namespace

// Word error rate of the LibriVox utterances measured through audio.m4a (AAC at
// 32 kbit/s): 0.49, against 0.30 from the raw samples.
TEST_F(FileTranscriptionTest, ARecordingsAudioFileReadsAsTheLivePathHeardIt)
{
    const QString m4a = cutM4a(home.path(u"rec"_s), samples, 0);

    LiveTranscriber live(u"en-US"_s);
    Deliveries heard;
    heard.attach(live);
    QCoro::waitFor(transcribeLive(live, AudioFiles::read(m4a)));

    QElapsedTimer took;
    took.start();
    const Outcome file = QCoro::waitFor(transcribed(m4a, u"en-US"_s));
    const double tookPerSecond = double(took.elapsed()) / 1000 / (double(samples.size()) / 16000);
    ASSERT_EQ(file.error, QString());
    ASSERT_FALSE(file.segments.empty());
    EXPECT_LT(wordErrorRate(heard.finalText(), file.text()), 0.15)
        << "live: " << heard.finalText().toStdString() << "\nfile: " << file.text().toStdString();
    EXPECT_LT(wordErrorRate(said, file.text()), 0.55);
    for (size_t i = 1; i < file.segments.size(); ++i)
        EXPECT_GE(file.segments[i].start, file.segments[i - 1].start);
    ASSERT_FALSE(file.progress.empty());
    EXPECT_TRUE(std::is_sorted(file.progress.begin(), file.progress.end()));
    // Kept from release while the file was read, and given back after.
    EXPECT_TRUE(file.heldItsLanguage);
    EXPECT_FALSE(LocaleSet::shared().ids().contains(u"en-US"_s));
    EXPECT_LE(file.progress.back(), double(samples.size()) / 16000 + 0.1);
    EXPECT_FALSE(log().contains(u"stops short"_s));
    // What it took is what the next job texts go by: seconds of work a second of sound, within
    // what the test saw it take (a busy machine's figure is several times a quiet one's).
    ASSERT_TRUE(TranscribeSpeed::measured());
    EXPECT_GT(*TranscribeSpeed::measured(), 0);
    EXPECT_LE(*TranscribeSpeed::measured(), tookPerSecond * 1.01 + 0.01);
}

// The same sound read from a file after the recording as heard live: the
// words are no worse. Measured on these utterances: 0.296 both ways (before,
// the file path cut the utterances where its decoder's frames happened to
// end and read 0.324).
TEST_F(FileTranscriptionTest, ARecordingsRawAudioReadsNoWorseThanItWasHeardLive)
{
    constexpr double measured = 0.296;
    LiveTranscriber live(u"en-US"_s);
    Deliveries heard;
    heard.attach(live);
    QCoro::waitFor(transcribeLive(live, samples));
    const double liveRate = wordErrorRate(said, heard.finalText());

    const QString raw = home.path(u"rec"_s) + u"/audio.pcm"_s;
    QDir().mkpath(QFileInfo(raw).absolutePath());
    writeFile(raw, bytesOf(samples));
    const QString copy = AudioFiles::cafCopy(raw);  // as the app reads a recording's raw audio
    const Outcome file = QCoro::waitFor(transcribed(copy, u"en-US"_s));
    QFile::remove(copy);
    ASSERT_EQ(file.error, QString());
    const double fileRate = wordErrorRate(said, file.text());
    EXPECT_LE(fileRate, liveRate) << "live: " << heard.finalText().toStdString()
                                  << "\nfile: " << file.text().toStdString();
    EXPECT_LE(fileRate, measured + 0.02) << file.text().toStdString();
}

TEST_F(FileTranscriptionTest, AFileCutWithinItsLastSecondIsTranscribedFromAPrivateCleanCopy)
{
    const QString wav = cutM4a(home.path(u"import"_s), samples, 0.4);
    EXPECT_FALSE(ReadableAudio::readsToEnd(wav));

    {
        const auto copy = ReadableAudio::cleanCopy(wav);
        const QFileInfo folder(QFileInfo(copy->path()).absolutePath());
        EXPECT_EQ(folder.absolutePath(), QFileInfo(runtime).absoluteFilePath());
        EXPECT_EQ(folder.permissions() & 0x0077, 0) << "only its owner may enter the copy's folder";
        EXPECT_TRUE(QFileInfo(copy->path()).fileName().startsWith(u"orlatch-"_s));
        EXPECT_TRUE(ReadableAudio::readsToEnd(copy->path()));
    }

    const Outcome file = QCoro::waitFor(transcribed(wav, u"en-US"_s));
    ASSERT_EQ(file.error, QString());
    EXPECT_LT(wordErrorRate(said, file.text()), 0.55) << file.text().toStdString();
    EXPECT_TRUE(log().contains(u"audio.m4a stops short of its stated length; transcribing a clean copy"_s));
    EXPECT_TRUE(QDir(runtime).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << "the copy is gone";
}

TEST_F(FileTranscriptionTest, FailuresReachTheCaller)
{
    // More than a second missing: a copy would lose words, so nothing is transcribed.
    const QString wav = cutM4a(home.path(u"import"_s), samples, 2.5);
    EXPECT_EQ(QCoro::waitFor(transcribed(wav, u"en-US"_s)).error, u"MediaError"_s);
    EXPECT_TRUE(QDir(runtime).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(LocaleSet::shared().ids().contains(u"en-US"_s)) << "a failed reading gives its language back";

    EXPECT_EQ(QCoro::waitFor(transcribed(home.path(u"missing.m4a"_s), u"en-US"_s)).error, u"MediaError"_s);
    EXPECT_EQ(QCoro::waitFor(transcribed(wav, u"qq-ZZ"_s)).error, u"TranscribeError"_s);

    // A file of two seconds or less always counts as readable to its end.
    const QString tiny = cutM4a(home.path(u"tiny"_s), std::vector(samples.begin(), samples.begin() + 30000), 0.5);
    EXPECT_TRUE(ReadableAudio::readsToEnd(tiny));
}
