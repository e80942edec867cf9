#include "recording/AudioFiles.h"

#include "Probe.h"

#include "base/PrivateTemp.h"
#include "platform/audio/SpeechSamples.h"
#include "platform/media/AudioFileWriter.h"
#include "support/BusyPools.h"
#include "support/FileSizeLimit.h"
#include "support/Need.h"
#include "support/RawAudio.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <qcoro/qcorotask.h>

#include "support/Testing.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

SpeechBuffer tone(size_t frames)
{
    SpeechBuffer v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = qint16(8000 * std::sin(2 * M_PI * 300 * double(i) / 16000));
    return v;
}

// QCoro::waitFor cannot carry an exception out; the awaiting coroutine catches it.
QCoro::Task<std::optional<AudioFileError::Case>> failureOf(QString raw, QString target)
{
    try {
        QCoro::Task<> work = AudioFiles::compressInBackground(raw, target);
        co_await work;
    } catch (const AudioFileError& e) {
        co_return e.which();
    }
    co_return std::nullopt;
}

class AudioFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(!QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty(), "ffprobe (ffmpeg)");
    }
    TempHome home;
    QString raw = home.path(u"rec/audio.pcm"_s);
    QString target = home.path(u"rec/audio.m4a"_s);
};

}  // namespace

TEST_F(AudioFilesTest, CompressesSpeechIntoAACThatReadsBack)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    const Speech speech = makeSpeech(home.path(), u"talk"_s,
                                     u"Welcome to the lecture. Today we talk about rivers, rain and the sea."_s);
    SpeechBuffer input;
    while (input.size() < 12 * 16000)  // more than one 10-second chunk
        input.insert(input.end(), speech.samples.begin(), speech.samples.end());
    writeFile(raw, bytesOf(input));
    const double seconds = double(input.size()) / 16000;
    EXPECT_DOUBLE_EQ(AudioFiles::rawDuration(raw), seconds);

    AudioFiles::compress(raw, target);
    EXPECT_FALSE(QFileInfo::exists(raw));
    EXPECT_FALSE(QFileInfo::exists(AudioFiles::partialURL(target)));
    const auto p = probe(target);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->codec, u"aac"_s);
    EXPECT_EQ(p->rate, 16000);
    EXPECT_EQ(p->channels, 1);
    EXPECT_NEAR(p->duration, seconds, 0.03);
    EXPECT_NEAR(*AudioFiles::duration(target), seconds, 0.03);
    // About 4 kB a second at 32 kbit/s.
    EXPECT_NEAR(double(QFileInfo(target).size()) / seconds, 4000, 1000);
    // The index is at the front, so a player can start before the end arrives.
    const QByteArray file = readFile(target);
    EXPECT_LT(file.indexOf("moov"), file.indexOf("mdat"));

    const SpeechBuffer back = AudioFiles::read(target);
    EXPECT_NEAR(double(back.size()), double(input.size()), 1024);
    const Match match = bestMatch(back, speech.samples);
    EXPECT_GT(match.score, 0.9);
    EXPECT_LT(match.offset % qint64(speech.samples.size()), 200);  // in place on the time line
}

TEST_F(AudioFilesTest, AnEmptyRawFileGivesAnEmptyAudioFile)
{
    writeFile(raw, {});
    AudioFiles::compress(raw, target);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(raw));
    EXPECT_EQ(AudioFiles::duration(target), std::nullopt);
}

TEST_F(AudioFilesTest, ATrailingOddByteIsNoFrame)
{
    writeFile(raw, bytesOf(tone(160'000)) + QByteArray(1, '\x7f'));
    AudioFiles::compress(raw, target);
    EXPECT_NEAR(probe(target)->duration, 10.0, 0.03);
}

TEST_F(AudioFilesTest, ReplacesTheTargetAndALeftoverPartialFile)
{
    writeFile(target, "an older file");
    writeFile(AudioFiles::partialURL(target), "left by a failed attempt");
    writeFile(raw, bytesOf(tone(16'000)));
    EXPECT_EQ(AudioFiles::partialURL(target), home.path(u"rec/audio.partial.m4a"_s));
    AudioFiles::compress(raw, target);
    EXPECT_NEAR(probe(target)->duration, 1.0, 0.03);
    EXPECT_FALSE(QFileInfo::exists(AudioFiles::partialURL(target)));
}

TEST_F(AudioFilesTest, AMissingRawFileTouchesNothing)
{
    writeFile(target, "keep");
    try {
        AudioFiles::compress(raw, target);
        ADD_FAILURE() << "compressed nothing";
    } catch (const AudioFileError& e) {
        EXPECT_EQ(e.which(), AudioFileError::Case::rawUnreadable);
        EXPECT_FALSE(e.userText().isEmpty());
    }
    EXPECT_EQ(readFile(target), "keep");
}

TEST_F(AudioFilesTest, AFullDiskKeepsTheRawAudio)
{
    const QByteArray bytes = bytesOf(tone(160'000));
    writeFile(raw, bytes);
    try {
        FileSizeLimit limit(8'000);  // the compressed ten seconds need about 40 kB
        AudioFiles::compress(raw, target);
        ADD_FAILURE() << "compressed onto a full disk";
    } catch (const AudioFileError& e) {
        EXPECT_EQ(e.which(), AudioFileError::Case::notWritten);
    }
    EXPECT_EQ(readFile(raw), bytes);  // never neither file
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(AudioFilesTest, CompressesOffTheCallingThread)
{
    writeFile(raw, bytesOf(tone(20 * 16'000)));
    // The caller's events are served while the file is compressed elsewhere.
    bool servedMeanwhile = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(target))
            servedMeanwhile = true;
    });
    watch.start();
    EXPECT_EQ(QCoro::waitFor(failureOf(raw, target)), std::nullopt);
    watch.stop();
    EXPECT_TRUE(servedMeanwhile) << "the calling thread was held while compressing";
    EXPECT_NEAR(probe(target)->duration, 20.0, AudioFiles::tolerance(20.0));
    EXPECT_FALSE(QFileInfo::exists(raw));
    // A failure comes back to the caller.
    EXPECT_EQ(QCoro::waitFor(failureOf(raw, target)), AudioFileError::Case::rawUnreadable);
}

TEST_F(AudioFilesTest, CompressesWhileTheGlobalPoolIsBusy)
{
    writeFile(raw, bytesOf(tone(5 * 16'000)));
    BusyPools busy;
    std::optional<std::optional<AudioFileError::Case>> outcome;
    const auto run = [&]() -> QCoro::Task<> { outcome = co_await failureOf(raw, target); };
    QCoro::Task<> running = run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30'000)) << "waited behind the global pool's jobs";
    busy.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30'000));
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_NEAR(probe(target)->duration, 5.0, AudioFiles::tolerance(5.0));
}

TEST_F(AudioFilesTest, CafCopyHoldsEveryFrame)
{
    writeFile(raw, bytesOf(tone(24'000)));
    const QString copy = AudioFiles::cafCopy(raw);
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(u"kest-"_s));
    EXPECT_TRUE(copy.endsWith(u".caf"_s));
    // In this user's private temporary folder, for this user's eyes only.
    EXPECT_EQ(QFileInfo(copy).absolutePath(), PrivateTemp::folder());
    const auto mode = QFileInfo(copy).permissions();
    EXPECT_TRUE(mode.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                         | QFileDevice::WriteOther));
    const auto p = probe(copy);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->codec, u"pcm_s16le"_s);
    EXPECT_EQ(p->rate, 16000);
    EXPECT_EQ(p->channels, 1);
    EXPECT_EQ(AudioFiles::read(copy), tone(24'000));  // exactly
    EXPECT_TRUE(QFileInfo::exists(raw));  // the raw file stays
    QFile::remove(copy);
    EXPECT_THROW(AudioFiles::cafCopy(home.path(u"none.pcm"_s)), AudioFileError);
}

TEST_F(AudioFilesTest, Durations)
{
    QFile big(home.path(u"long.pcm"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(172'800'000));  // ninety minutes, sparse
    big.close();
    EXPECT_DOUBLE_EQ(AudioFiles::rawDuration(big.fileName()), 5400.0);
    EXPECT_EQ(AudioFiles::rawDuration(home.path(u"none.pcm"_s)), 0);
    writeFile(home.path(u"notes.txt"_s), "not a sound");
    EXPECT_EQ(AudioFiles::duration(home.path(u"notes.txt"_s)), std::nullopt);
    EXPECT_EQ(AudioFiles::duration(home.path(u"none.m4a"_s)), std::nullopt);
    EXPECT_THROW(AudioFiles::read(home.path(u"notes.txt"_s)), AudioFileError);
}


// The raw sound goes only for a file as long as it, but for the encoder's
// priming and one frame: a minute of sound a fifth of a second short is damaged,
// however long the recording (a proportional slack let a two-hour file lose 14 s).
TEST_F(AudioFilesTest, OnlyAFileAsLongAsTheRawSoundPassesTheCheck)
{
    const qint64 minute = 60 * 16'000;
    const QString written = home.path(u"written.m4a"_s);
    {
        AudioFileWriter writer(written, {AudioFileWriter::Encoding::aacInMPEG4, 16'000, 1, AudioFiles::bitRate});
        const SpeechBuffer sound = tone(minute);
        writer.write(sound.data(), qint64(sound.size()));
        writer.finish();
    }
    writeFile(home.path(u"notes.txt"_s), "not a sound");
    const struct {
        const char* what;
        QString file;
        qint64 rawFrames;
        bool passes;
    } cases[] = {
        {"as long as the sound", written, minute, true},
        {"0.2 s short", written, minute + 3'200, false},
        {"0.2 s long", written, minute - 3'200, false},
        {"no length to read", home.path(u"notes.txt"_s), minute, false},
        {"no file", home.path(u"none.m4a"_s), minute, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.passes) {
            EXPECT_NO_THROW(AudioFiles::checkLength(c.file, c.rawFrames));
            continue;
        }
        try {
            AudioFiles::checkLength(c.file, c.rawFrames);
            ADD_FAILURE() << "passed the check";
        } catch (const AudioFileError& e) {
            EXPECT_EQ(e.which(), AudioFileError::Case::notChecked);
        }
    }
}
