#include "platform/screen/WindowSharing.h"

#include <QObject>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace WindowSharing {

namespace {

std::mutex lock;
std::vector<quint32> windows;
std::atomic<quint64> changes{0};

}  // namespace

void setLeftOut(quint32 window, bool keep)
{
    if (!window)
        return;
    std::lock_guard hold(lock);
    const auto at = std::find(windows.begin(), windows.end(), window);
    if (keep == (at != windows.end()))
        return;
    if (keep)
        windows.push_back(window);
    else
        windows.erase(at);
    ++changes;
}

void keepOutOfCapture(QWindow& window)
{
    // winId() makes the native window when there is none yet: listed before it is ever shown.
    const auto id = quint32(window.winId());
    setLeftOut(id, true);
    QObject::connect(&window, &QObject::destroyed, [id] { setLeftOut(id, false); });
}

std::vector<quint32> leftOut()
{
    std::lock_guard hold(lock);
    return windows;
}

quint64 generation() { return changes.load(); }

}  // namespace WindowSharing
