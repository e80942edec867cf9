#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What the screen side needs of the X11 display: its monitors, a window's place,
// and a window kept readable while other windows cover it.
namespace X11Screen {

// One monitor as RandR names it; `id` is its name atom, stable while the display runs.
struct Monitor {
    quint32 id = 0;
    QString name;
    QRect rect;  // root coordinates
    bool primary = false;
};

// The display named by $DISPLAY answers (false on a Wayland session without XWayland).
bool available(const QByteArray& display = {});
// RandR's monitors, the primary first; the whole root window when RandR lists none.
std::vector<Monitor> monitors(const QByteArray& display = {});
// The window's client area in root coordinates; none when the window is gone.
std::optional<QRect> windowRect(quint32 window, const QByteArray& display = {});

// Keeps a window's contents in an offscreen pixmap of the server (Composite's
// automatic redirection) for as long as the object lives, so reading the window
// gives its own picture even where others cover it.
class KeptWindow {
public:
    explicit KeptWindow(quint32 window, const QByteArray& display = {});
    ~KeptWindow();
    KeptWindow(const KeptWindow&) = delete;
    KeptWindow& operator=(const KeptWindow&) = delete;
    bool isKept() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace X11Screen
