#pragma once

#include "platform/screen/ScreenCastStream.h"

#include <QDBusConnection>
#include <QPoint>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A screen cast the desktop granted: one monitor or one window the user chose
// in the desktop's own dialog, and its pictures. While it lives the desktop
// shows that the screen is shared; it ends its portal session when it goes.
class ScreenCastSession {
public:
    enum class Source { monitor, window, other };

    ScreenCastSession(QDBusConnection bus, QString handle, quint32 node, Source source, QSize size, int fd);
    ~ScreenCastSession();
    ScreenCastSession(const ScreenCastSession&) = delete;
    ScreenCastSession& operator=(const ScreenCastSession&) = delete;

    Source source() const { return source_; }
    quint32 node() const { return node_; }
    // The size the portal told, in pixels; the stream's frames are the truth once they come.
    QSize toldSize() const { return size_; }
    // The frames' size once one came, else the told one.
    QSize size() const;
    ScreenCastStream& stream() { return *stream_; }
    const ScreenCastStream& stream() const { return *stream_; }

private:
    QDBusConnection bus_;
    QString handle_;
    quint32 node_;
    Source source_;
    QSize size_;
    std::unique_ptr<ScreenCastStream> stream_;
};

// org.freedesktop.portal.ScreenCast: the desktop's own chooser of a monitor or
// a window (on Wayland the only way to see other programs' pictures), and the
// PipeWire stream it opens. One choice at a time; nothing here blocks.
namespace ScreenCastPortal {

struct Offer {
    bool reachable = false;  // the portal answers and has ScreenCast
    quint32 version = 0;
    bool monitors = false;
    bool windows = false;
    bool pointerBeside = false;  // the pointer can come as a picture beside the frames
    bool pointerDrawn = false;   // the pointer can be drawn into the frames
};

// Whether to go through the portal rather than the X server: a Wayland session,
// or the setting "screenCapture" naming "portal".
bool preferred(const QString& setting = {});

QCoro::Task<Offer> offer(QDBusConnection bus = QDBusConnection::sessionBus());

struct Ask {
    bool monitors = true;
    bool windows = true;
    bool pointer = true;
    // A token of an earlier grant: the desktop may give the same source again without asking.
    std::optional<QString> restoreToken;
};
struct Grant {
    std::shared_ptr<ScreenCastSession> session;
    std::optional<QString> restoreToken;  // for the next time
};
struct Outcome {
    std::optional<Grant> grant;  // none: cancelled or refused
    bool cancelled = false;      // the user closed the dialog
    std::optional<QString> error;  // the portal is missing or failed
};

// Asks the desktop; its dialog (if any) is the user's choice.
QCoro::Task<Outcome> choose(Ask ask, QDBusConnection bus = QDBusConnection::sessionBus());
// The choice under way, if any, ends as cancelled and its dialog closes.
void cancel();

}  // namespace ScreenCastPortal
