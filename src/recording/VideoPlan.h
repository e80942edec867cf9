#pragma once

#include <QCoreApplication>
#include <QRectF>
#include <QString>

#include <optional>

struct PickedContentDescription;

// What the recorder needs of the screen video's plan: the room it wants and
// the texts that name what is recorded.
class VideoPlan {
    Q_DECLARE_TR_FUNCTIONS(VideoPlan)

public:
    static constexpr qint64 minimumFreeBytes = 3'000'000'000;  // below it only sound is recorded
    static constexpr qint64 averageBitRate = 1'600'000;         // bit/s

    // The kind of picked screen content.
    enum class Source { window, application, display, unknown };

    // "整个屏幕：…", "应用：…", "… 窗口：…", "所选画面"; names and titles trimmed, empty ones absent.
    static QString sourceLabel(const PickedContentDescription& description);
    // "整个画面", or "框选区域 " with the region's whole width and height.
    static QString scopeLabel(const std::optional<QRectF>& region);
};
