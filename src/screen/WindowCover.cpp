/*
 * Decides whether a window is hidden by sampling points of its frame against the frames listed
 * ahead of it. onScreen supplies the list, isHidden picks the windows in front, and
 * coveredFraction measures them. The front-to-back order must survive each step, since position in
 * the list is the only sign of what lies above.
 */
#include "screen/WindowCover.h"

#include "platform/windows/WindowList.h"

#include <algorithm>

namespace WindowCover {

namespace {

constexpr int grid = 40;
constexpr double hiddenShare = 0.98;
constexpr double clearAlpha = 0.05;

// Left and top edges take the point, right and bottom edges do not.
bool inside(const QRectF& r, double x, double y)
{
    return r.left() <= x && x < r.right() && r.top() <= y && y < r.bottom();
}

}  // namespace

bool isHidden(quint32 id, const std::vector<Window>& windows)
{
    const auto it = std::find_if(windows.begin(), windows.end(), [id](const Window& w) { return w.id == id; });
    if (it == windows.end())
        return true;
    std::vector<QRectF> inFront;
    // Stops at the window itself, as those after it lie behind. Other layers and nearly
    // transparent windows don't count as cover.
    for (auto w = windows.begin(); w != it; ++w)
        if (w->layer == 0 && w->alpha > clearAlpha)
            inFront.push_back(w->bounds);
    // With 1600 sample points, 1568 covered ones are enough. A listed window with an empty frame
    // yields 0 and so isn't hidden.
    return coveredFraction(it->bounds, inFront) >= hiddenShare;
}

double coveredFraction(const QRectF& target, const std::vector<QRectF>& inFront)
{
    if (!(target.width() > 0) || !(target.height() > 0))
        return 0;
    int covered = 0;
    for (int i = 0; i < grid; ++i) {
        // Samples sit at cell centres: a target 400 wide from 0 is probed at 5, 15 and so on to
        // 395.
        const double x = target.left() + (i + 0.5) * target.width() / grid;
        for (int j = 0; j < grid; ++j) {
            const double y = target.top() + (j + 0.5) * target.height() / grid;
            // A point under several windows counts once, so overlaps can't push the share above 1.
            if (std::any_of(inFront.begin(), inFront.end(), [&](const QRectF& r) { return inside(r, x, y); }))
                ++covered;
        }
    }
    return double(covered) / (grid * grid);
}

std::optional<std::vector<Window>> onScreen()
{
    const auto listed = WindowList().windows();
    if (!listed)
        return std::nullopt;
    std::vector<Window> out;
    for (const WindowInfo& w : *listed)
        if (w.onScreen)
            out.push_back({w.id, QRectF(w.frame), w.layer, 1});
    return out;
}

}  // namespace WindowCover
