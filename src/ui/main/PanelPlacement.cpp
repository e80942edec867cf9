#include "ui/main/PanelPlacement.h"

#include <algorithm>

namespace PanelPlacement {

QPoint topLeft(std::optional<QRect> icon, QPoint cursor, QSize panel, QRect available)
{
    // The pointer stands in for an icon of no size.
    const QRect anchor = icon ? *icon : QRect(cursor, QSize(0, 0));
    const int below = anchor.top() + anchor.height();
    const int above = anchor.top() - panel.height();
    const int bottom = available.top() + available.height();
    const int right = available.left() + available.width();
    // A tray at the top opens downwards, one at the bottom upwards.
    const int y = below + panel.height() <= bottom || above < available.top() ? below : above;
    // The top-left corner wins when the panel is larger than the area: its start stays in view.
    const auto clamp = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
    return {clamp(anchor.left(), available.left(), right - panel.width()),
            clamp(y, available.top(), bottom - panel.height())};
}

}  // namespace PanelPlacement
