#include "player/PlayerMedia.h"

#include "support/MadeMedia.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QVideoFrame>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace PlayerMedia {

namespace {

// The arguments end with the file to write.
bool ffmpeg(const QStringList& arguments)
{
    return MadeMedia::make(arguments.first(arguments.size() - 1), arguments.last());
}

QString tones(double seconds)
{
    return u"aevalsrc='0.5*sin(2*PI*(300+100*floor(t*2))*t)':s=48000:d="_s + QString::number(seconds);
}

}  // namespace

bool ffmpegAvailable() { return !QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty(); }

double blockTone(int n) { return 300 + 100 * n; }

QString toneAudio(const QString& folder, const QString& name, double seconds)
{
    const QString path = QDir(folder).filePath(name);
    if (!ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, tones(seconds), u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s, path}))
        return {};
    return path;
}

QString countingVideo(const QString& folder, const QString& name, double seconds, bool withSound, QSize size)
{
    const QString path = QDir(folder).filePath(name);
    const QString picture = u"color=c=black:s=%1x%2:r=%3:d=%4,geq=lum='2*N':cb=128:cr=128"_s.arg(size.width())
                                .arg(size.height())
                                .arg(frameRate)
                                .arg(seconds);
    QStringList arguments{u"-f"_s, u"lavfi"_s, u"-i"_s, picture};
    if (withSound)
        arguments += {u"-f"_s, u"lavfi"_s, u"-i"_s, tones(seconds)};
    // Lossless, so the brightness comes back exactly; a key frame every 2 s, as screen videos have them.
    arguments += {u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-qp"_s, u"0"_s, u"-g"_s, u"30"_s,
                  u"-pix_fmt"_s, u"yuv420p"_s};
    if (withSound)
        arguments += {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s};
    arguments += path;
    if (!ffmpeg(arguments))
        return {};
    return path;
}

QString sampleVideo(const QString& folder, const QString& name, double seconds, QSize size)
{
    const QString path = QDir(folder).filePath(name);
    const QString picture = u"testsrc2=s=%1x%2:r=%3:d=%4"_s.arg(size.width()).arg(size.height()).arg(frameRate).arg(seconds);
    if (!ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, picture, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
                 u"-g"_s, u"30"_s, u"-pix_fmt"_s, u"yuv420p"_s, path}))
        return {};
    return path;
}

int frameNumber(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return -1;
    QVideoFrame copy(frame);
    if (!copy.map(QVideoFrame::ReadOnly))
        return -1;
    const int x = copy.width() / 2;
    const int y = copy.height() / 2;
    const int luma = copy.bits(0)[qsizetype(y) * copy.bytesPerLine(0) + x];
    copy.unmap();
    return int(std::lround(luma / 2.0));
}

int dominantBlock(const float* samples, qsizetype frames, int count)
{
    int best = -1;
    double bestPower = 0;
    for (int n = 0; n < count; ++n) {
        // Goertzel: the power at one frequency.
        const double w = 2 * M_PI * blockTone(n) / 48000.0;
        const double c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (qsizetype i = 0; i < frames; ++i) {
            const double s0 = samples[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = n;
        }
    }
    return best;
}

double frequency(const float* samples, qsizetype frames)
{
    qsizetype crossings = 0;
    for (qsizetype i = 1; i < frames; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return frames > 1 ? double(crossings) / 2 / (double(frames) / 48000.0) : 0;
}

}  // namespace PlayerMedia

SoundCapture::SoundCapture(const QString& monitor) : process_(std::make_unique<QProcess>())
{
    process_->start(u"parec"_s, {u"-d"_s, monitor, u"--raw"_s, u"--format=float32le"_s, u"--rate=48000"_s,
                                 u"--channels=1"_s, u"--latency-msec=10"_s});
    process_->waitForStarted(5000);
    // Ready once the monitor delivers: what plays from then on is heard whole.
    const QDeadlineTimer ready(5000);
    while (samples().size() < 4800 && !ready.hasExpired() && running())
        process_->waitForReadyRead(50);
}

SoundCapture::~SoundCapture()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool SoundCapture::running() const { return process_->state() == QProcess::Running; }

const std::vector<float>& SoundCapture::samples()
{
    const QByteArray bytes = process_->readAllStandardOutput();
    const size_t before = samples_.size();
    samples_.resize(before + size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples_.data() + before, bytes.constData(), (samples_.size() - before) * sizeof(float));
    return samples_;
}

std::vector<qsizetype> SoundCapture::onsets()
{
    const std::vector<float>& s = samples();
    std::vector<qsizetype> found;
    qsizetype quiet = 0;
    for (qsizetype i = 0; i < qsizetype(s.size()); ++i) {
        if (std::abs(s[size_t(i)]) > 0.02f) {
            if (quiet >= 48000 * 60 / 1000)
                found.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}
