#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QVideoFrame;

// Media files for the player's tests, made by FFmpeg in the test's folder, and
// what a test reads back from the player: the frame number a picture shows and
// the tone a stretch of sound holds.
namespace PlayerMedia {

inline constexpr double block = 0.5;  // seconds each tone lasts
inline constexpr int frameRate = 15;

bool ffmpegAvailable();
// 300 + 100 × n Hz: the tone of block n.
double blockTone(int n);
// `seconds` of tone blocks, AAC in an M4A (48 kHz, one channel). Empty on failure.
QString toneAudio(const QString& folder, const QString& name, double seconds);
// A picture whose brightness counts its frames (luma 2 × n), 15 frames a second,
// H.264 in an MP4; with the tone blocks as its sound when asked.
QString countingVideo(const QString& folder, const QString& name, double seconds, bool withSound,
                      QSize size = QSize(320, 180));
// A test pattern of that size, 15 frames a second, H.264 in an MP4, for pictures people look at.
QString sampleVideo(const QString& folder, const QString& name, double seconds, QSize size);
// The frame number a counting picture shows; -1 for no picture.
int frameNumber(const QVideoFrame& frame);
// The block whose tone is strongest in these samples (48 kHz), among blocks 0 … count − 1.
int dominantBlock(const float* samples, qsizetype frames, int count);
// The main frequency of these samples (48 kHz), by zero crossings.
double frequency(const float* samples, qsizetype frames);

}  // namespace PlayerMedia

// What the sound server plays into its default sink, read from the sink's
// monitor with parec (float, 48 kHz, one channel) while this object lives.
class SoundCapture {
public:
    explicit SoundCapture(const QString& monitor = QStringLiteral("rec_sink.monitor"));
    ~SoundCapture();
    bool running() const;
    // What arrived so far.
    const std::vector<float>& samples();
    // Where sound begins after at least 60 ms of silence, as sample indices.
    std::vector<qsizetype> onsets();

private:
    std::unique_ptr<QProcess> process_;
    std::vector<float> samples_;
};
