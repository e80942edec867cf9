#pragma once

#include "base/SerialQueue.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ContentFilter.h"
#include "screen/FrameHandOff.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <deque>
#include <utility>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class VideoFileWriter;

// Captures the picked window or display (optionally a region of it) and writes
// it, without sound, into the recording's screen.mov on the recording's audio
// time line: pauses are cut out of the video by the seconds the recorder cut
// out of the sound. A picture is written when the screen changed, and for a
// moment after, while the encoder sharpens it; a screen that stands still costs
// next to nothing. One recorder serves one recording.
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
    // Called once a second by a clock of its own (on a thread of its own, never waiting for the
    // writer) with the capture's latest look (the same again while the screen stands still) and
    // the present moment on the audio time line; set before the start. None after the stop.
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
    // The X11 window a filter records, 0 for a display or a screen cast.
    static quint32 windowOf(const ContentFilter& filter);

    // The stream's sample callback, on the writer queue (tests feed it directly).
    void sample(const ScreenFrame& frame);

    // What the capture took and skipped so far, and the lowest frame rate it went down to.
    struct Counts {
        qint64 written = 0;   // pictures encoded
        qint64 taken = 0;     // looks at a changed screen
        qint64 skipped = 0;   // changed looks not taken while the machine was busy
        double lowestRate = 0;
    };
    Counts counts() const;

    // Joins the silent screen video with the recording's sound into one MP4
    // without re-encoding; `offset`: how long after the audio's start the video began.
    static QCoro::Task<> merge(QString video, std::optional<QString> audio, QString into, double offset);

private:
    using Picture = std::shared_ptr<const VideoPicture>;

    bool finish(std::optional<double> soundEnd);
    void append(const Picture& picture, double writerTime);
    // Frames wait a moment before they are encoded, so that the stop can end the
    // video exactly where the sound ended.
    void hold(const Picture& picture, double writerTime);
    void writeHeld(double upTo);
    void preview(const Picture& picture, double now);

    const QString url_;
    const double audioStart_;
    const QByteArray display_;
    ScreenCapture capture_;
    std::unique_ptr<VideoFileWriter> writer_;

    // Touched on the writer queue only.
    bool started_ = false;
    double sessionStart_ = 0;             // writer time of the first frame: the movie's 0
    Picture lastFrame_;                   // the last picture written
    double lastFrameTime_ = 0;            // its writer time
    double lastHeldTime_ = -1e300;        // writer time of the newest picture held or written
    Picture latestSeen_;
    std::deque<std::pair<Picture, double>> held_;  // waiting frames, oldest first, by writer time
    int sharpenLeft_ = 0;                 // the same picture is written this many more times
    std::optional<double> pausedAt_;
    double resumedAt_ = 0;
    double shift_ = 0;                    // writer time = host time − shift
    bool stopping_ = false;
    double lastPreview_ = -1e300;
    std::optional<bool> answer_;          // what the first stop said

    // Host time at which the first stop was asked for: the video ends there, however long a busy
    // machine takes to get to the stop, and later looks are left out.
    std::atomic<double> stopAskedAt_{std::numeric_limits<double>::infinity()};
    std::atomic<int> waiting_{0};         // frames queued for the writer
    std::atomic<qint64> written_{0};
    FrameHandOff handOff_;
    SerialQueue previewQueue_{QStringLiteral("kest.screen.preview")};
    SerialQueue queue_{QStringLiteral("kest.screen.writer")};  // last: it goes first, with its work done
};
