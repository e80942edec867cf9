#pragma once

#include <QRectF>

#include <optional>
#include <vector>

// Whether a recorded window can be seen, from the list of windows on screen.
namespace WindowCover {

struct Window {
    quint32 id = 0;
    QRectF bounds;     // its frame in screen coordinates
    int layer = 0;     // 0: ordinary application windows
    double alpha = 1;  // opacity, 0 to 1
    bool operator==(const Window&) const = default;
};

// `windows` front to back, on-screen windows only: a window not in it is
// minimised, on another desktop or gone, and counts as hidden.
bool isHidden(quint32 id, const std::vector<Window>& windows);
// The share of `target` (0 to 1) under the rectangles, sampled on a 40 × 40 grid.
double coveredFraction(const QRectF& target, const std::vector<QRectF>& inFront);

// The desktop's windows on screen, front to back, by their frames; none when the
// window manager keeps no list (then nothing is known to be hidden).
std::optional<std::vector<Window>> onScreen();

}  // namespace WindowCover
