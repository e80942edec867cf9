#include "recording/VideoPlan.h"

#include "recording/PickedContent.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> present(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

}  // namespace

QString VideoPlan::sourceLabel(const PickedContentDescription& d)
{
    const auto name = present(d.name);
    const auto title = present(d.title);
    switch (d.kind) {
    case Source::display: return name ? tr("整个屏幕：") + *name : tr("整个屏幕");
    case Source::application: return name ? tr("应用：") + *name : tr("一个应用");
    case Source::window:
        if (name && title)
            return *name + tr(" 窗口：") + *title;
        if (name)
            return *name + tr(" 窗口");
        if (title)
            return tr("窗口：") + *title;
        return tr("一个窗口");
    case Source::unknown: break;
    }
    return tr("所选画面");
}

QString VideoPlan::scopeLabel(const std::optional<QRectF>& region)
{
    if (!region)
        return tr("整个画面");
    return tr("框选区域 ") + QString::number(qint64(std::round(region->width()))) + u'×'
           + QString::number(qint64(std::round(region->height())));
}
