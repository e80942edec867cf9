#pragma once

#include "base/SerialQueue.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ContentFilter.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <deque>
#include <utility>
#include <functional>
#include <memory>
#include <optional>

class VideoFileWriter;

// Captures the picked window or display (optionally a region of it) and writes
// it, without sound, into the recording's screen.mov on the recording's audio
// time line: pauses are cut out of the video by the seconds the recorder cut
// out of the sound. One recorder serves one recording.
class ScreenRecorder {
public:
    // `audioStart`: host-clock seconds at which the recording's sound starts.
    ScreenRecorder(QString url, double audioStart, QByteArray display = {});
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // Called on the writer queue with the video offset once the first frame is written.
    std::function<void(double)> onStarted;
    // Called on the capture's thread when the capture stopped by itself.
    std::function<void(QString)> onStopped;
    // Called on the preview queue about once a second with a picture at most 192 pixels high.
    std::function<void(QImage)> onPreview;
    // Called on the writer queue once a second with the latest written picture and its
    // time on the audio time line.
    std::function<void(QImage, double)> onFrame;

    // Returns when capture runs; throws MediaError (the half-made file is then gone).
    QCoro::Task<> start(ContentFilter filter, std::optional<QRect> region);
    void pause(double at);
    void resume(double at, double adding);
    // True when a video was written; false when nothing was worth keeping (the file is deleted).
    // `soundEnd`: where the recording's sound ended on its time line, so the video ends there too;
    // none: now (or at the pause under way).
    QCoro::Task<bool> stop(std::optional<double> soundEnd = std::nullopt);

    // The capture's pixel rectangle for a filter and a region: in the window's
    // own coordinates for a window, the root's for a display; none when the
    // content is gone or the filter names nothing capturable.
    static std::optional<QRect> captureRect(const ContentFilter& filter, const std::optional<QRect>& region,
                                            const QByteArray& display = {});

    // The stream's sample callback, on the writer queue (tests feed it directly).
    void sample(const ScreenFrame& frame);

    // Joins the silent screen video with the recording's sound into one MP4
    // without re-encoding; `offset`: how long after the audio's start the video began.
    static QCoro::Task<> merge(QString video, std::optional<QString> audio, QString into, double offset);

private:
    bool finish(std::optional<double> soundEnd);
    void append(const QImage& image, double writerTime);
    // Frames wait a moment before they are encoded, so that the stop can end the
    // video exactly where the sound ended.
    void hold(const QImage& image, double writerTime);
    void writeHeld(double upTo);
    void preview(const QImage& image);

    const QString url_;
    const double audioStart_;
    const QByteArray display_;
    ScreenCapture capture_;
    bool capturing_ = false;
    std::unique_ptr<VideoFileWriter> writer_;

    // Touched on the writer queue only.
    bool started_ = false;
    double sessionStart_ = 0;             // writer time of the first frame: the movie's 0
    std::optional<QImage> lastFrame_;     // the last picture written
    double lastFrameTime_ = 0;            // its writer time
    std::optional<QImage> latestSeen_;
    std::deque<std::pair<QImage, double>> held_;  // waiting frames, oldest first, by writer time
    double heldNewest_ = -1e300;
    std::optional<double> pausedAt_;
    double resumedAt_ = 0;
    double shift_ = 0;                    // writer time = host time − shift
    bool stopping_ = false;
    double lastPreview_ = -1e300;
    double lastHandOff_ = -1e300;
    std::optional<bool> answer_;          // what the first stop said

    std::atomic<int> waiting_{0};         // frames queued for the writer
    SerialQueue previewQueue_{QStringLiteral("kest.screen.preview")};
    SerialQueue queue_{QStringLiteral("kest.screen.writer")};  // last: it goes first, with its work done
};
