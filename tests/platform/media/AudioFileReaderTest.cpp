/*
 * Checks reading, writing and rate conversion of sound with tones of known pitch and length. One
 * tone comes from sox and is read back as 16 kHz mono; another is written by the project's own
 * writer and decoded again. Lengths are compared in samples, and a single-frequency measure tells
 * whether the tone survived.
 */
#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/SampleRateConverter.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QProcess>
#include <QStandardPaths>

#include "support/Testing.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// How much of the sound is one tone (1: all of it).
double strength(const std::vector<qint16>& samples, double hz, double rate)
{
    // Correlates with a cosine and a sine so that the phase does not matter. For a pure tone of
    // amplitude A over N samples, re² + im² is about (AN/2)² and energy A²N/2, which makes the
    // result 1.
    double re = 0, im = 0, energy = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double x = samples[i] / 32768.0;
        re += x * std::cos(2 * M_PI * hz * double(i) / rate);
        im += x * std::sin(2 * M_PI * hz * double(i) / rate);
        energy += x * x;
    }
    // The lower bound on the energy keeps silence from dividing by zero.
    return std::sqrt((re * re + im * im) * 2 / double(samples.size()) / std::max(energy, 1e-12));
}

}  // namespace

TEST(AudioFileReader, DownmixesAndResamplesAnyFile)
{
    ORLATCH_NEED(!QStandardPaths::findExecutable(u"sox"_s).isEmpty(), "sox");
    TempHome home;
    const QString wav = home.path(u"tone.wav"_s);
    QProcess sox;
    sox.start(u"sox"_s, {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"2"_s, u"-b"_s, u"16"_s, wav, u"synth"_s, u"1.5"_s,
                         u"sine"_s, u"500"_s});
    ASSERT_TRUE(sox.waitForFinished() && sox.exitCode() == 0);

    AudioFileReader reader(wav);
    EXPECT_EQ(reader.sampleRate(), 44100);
    EXPECT_EQ(reader.channels(), 2);
    EXPECT_NEAR(*reader.duration(), 1.5, 0.001);
    const auto samples = reader.readAll();
    EXPECT_NEAR(double(samples.size()), 24000, 32);  // 1.5 s at 16 kHz
    EXPECT_GT(strength(samples, 500, 16000), 0.95);
    // An empty block marks the end, and asking again after readAll is allowed.
    EXPECT_TRUE(reader.next().empty());
}

TEST(AudioFileReader, NotSoundIsAnError)
{
    TempHome home;
    writeFile(home.path(u"notes.txt"_s), "just words, no sound at all");
    EXPECT_THROW(AudioFileReader(home.path(u"notes.txt"_s)), MediaError);
    // The constructor throws for a bad file, while the static duration gives no value, for
    // unreadable content and for a missing file alike.
    EXPECT_EQ(AudioFileReader::duration(home.path(u"notes.txt"_s)), std::nullopt);
    EXPECT_EQ(AudioFileReader::duration(home.path(u"missing.m4a"_s)), std::nullopt);
}

TEST(AudioFileWriter, AShortLastFrameKeepsTheLength)
{
    TempHome home;
    const QString path = home.path(u"short.m4a"_s);
    // 4072 samples: three full frames of 1024 and a last one of 1000.
    std::vector<qint16> tone(1000 + 3 * 1024);  // not a whole number of encoder frames
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = qint16(9000 * std::sin(2 * M_PI * 400 * double(i) / 16000));
    AudioFileWriter writer(path, {});
    writer.write(tone.data(), 7);  // in uneven parts
    writer.write(tone.data() + 7, qint64(tone.size()) - 7);
    EXPECT_EQ(writer.framesWritten(), qint64(tone.size()));
    writer.finish();
    // Once finished, the file takes no more samples.
    EXPECT_THROW(writer.write(tone.data(), 1), MediaError);
    // 4072 / 16000 is 0.2545 s, so the file has to state about the length written.
    EXPECT_NEAR(*AudioFileReader::duration(path), double(tone.size()) / 16000, 0.002);
    const auto back = AudioFileReader(path).readAll();
    EXPECT_GE(back.size(), tone.size());  // decoded in whole encoder frames
    EXPECT_LT(back.size(), tone.size() + 1024);
    EXPECT_GT(strength(back, 400, 16000), 0.95);
}

TEST(AudioFileWriter, AFolderThatIsNotThereIsAnError)
{
    TempHome home;
    EXPECT_THROW(AudioFileWriter(home.path(u"no/such/folder/a.m4a"_s), {}), MediaError);
}

TEST(SampleRateConverter, RejectsRatesItCannotUse)
{
    EXPECT_THROW(SampleRateConverter(0, 16000), MediaError);
    // Equal rates are accepted too, and the samples still change from float to 16 bits.
    SampleRateConverter same(16000, 16000);
    const std::vector<float> in{0.5f, -0.5f, 0.25f};
    std::vector<qint16> out(64);
    const auto result = same.convert(in.data(), 3, out.data(), int(out.size()));
    EXPECT_FALSE(result.error);
    // Fewer than three is accepted, but never more frames than went in.
    EXPECT_LE(result.frames, 3);
}
