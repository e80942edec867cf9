#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace PanelPlacement {

// Where the status item's panel goes: against the tray icon (below it, or above
// when the room below is short), at the pointer when the tray gives no icon
// geometry, and always inside the screen's available area. Returns the
// panel's top-left corner in global coordinates.
QPoint topLeft(std::optional<QRect> icon, QPoint cursor, QSize panel, QRect available);

}  // namespace PanelPlacement
