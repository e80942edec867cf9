#pragma once

#include <QCoreApplication>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// The fixed numbers and small pure rules of a recording's screen video: how
// fast and how well it is encoded, how large it is, how much disk it wants,
// how a drawn region becomes a capture rectangle, and how video and audio are
// placed against each other.
class VideoPlan {
    Q_DECLARE_TR_FUNCTIONS(VideoPlan)

public:
    static constexpr int frameRate = 15;                          // frames a second
    static constexpr int maxKeyFrameInterval = frameRate * 4;     // frames
    // What the recorder and the crop write, within the maximum: a seek decodes from the key frame
    // before its time, so half the interval halves a seek's longest decoding (at the same size).
    static constexpr int keyFrameInterval = frameRate * 2;        // frames
    static constexpr qint64 averageBitRate = 1'600'000;           // bit/s, HEVC
    static constexpr qint64 minimumFreeBytes = 3'000'000'000;     // below it only sound is recorded
    static constexpr double previewInterval = 1.0;                // seconds between preview images
    static constexpr int longestSide = 1920;                      // pixels
    static constexpr int smallestRegion = 64;                     // content points, each side
    static constexpr int previewHeight = 192;                     // pixels at most

    // The kind of picked screen content.
    enum class Source { window, application, display, unknown };

    // Pixel size of the video for content of `width` × `height` points at `scale`:
    // the longer side at most 1920, both sides even and at least 2.
    static QSize outputSize(double width, double height, double scale);
    // A rectangle drawn on a preview shown at `shownSize`, in the coordinates of
    // content of `contentSize` (both with the origin top left); none when the
    // shown size is empty, the rectangle lies outside, or it is under 64 × 64.
    static std::optional<QRect> regionRect(const QRectF& drawn, const QSizeF& shownSize, const QSizeF& contentSize);

    struct Placement {
        double skip = 0;       // seconds cut from the start of the video
        double start = 0;      // where the video starts on the audio's time line
        double skipAgain = 0;  // the same as skip
        bool operator==(const Placement&) const = default;
    };
    // `offset`: how long after the audio's start the first video frame was taken.
    static Placement placement(double offset);

    struct MergePlacement {
        double audioSkip = 0;   // seconds cut from the start of the audio
        double audioStart = 0;  // where the audio starts in the merged file
        bool operator==(const MergePlacement&) const = default;
    };
    static MergePlacement mergePlacement(double offset);

    // "整个屏幕：…", "应用：…", "… 窗口：…", "所选画面"; names and titles trimmed, empty ones absent.
    static QString sourceLabel(Source kind, const std::optional<QString>& name, const std::optional<QString>& title);
    // "整个画面", or "框选区域 " with the region's whole width and height.
    static QString regionLabel(const std::optional<QRectF>& region);
    // The factor by which a frame of `height` pixels is scaled for the preview: never enlarged.
    static double previewScale(double height);
};
