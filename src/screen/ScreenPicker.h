#pragma once

#include "platform/screen/X11Screen.h"
#include "platform/windows/WindowList.h"
#include "screen/ContentFilter.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// The chooser of a window or a display. On Wayland (or when the setting asks for
// it) the desktop's own screen cast dialog chooses, through its portal, and the
// grant it hands back (kept for the next time, which then does not ask again)
// is the content filter. On X11 it is our own: it offers the other
// applications' windows on screen (ours are left out by _NET_WM_PID) and each
// monitor, in a QML view over this object that the view layer registers;
// without a view (no display) a pick gives none at once.
class ScreenPicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList windows READ windowItems NOTIFY listChanged)
    Q_PROPERTY(QVariantList displays READ displayItems NOTIFY listChanged)
    Q_PROPERTY(bool startOnDisplay READ startOnDisplay NOTIFY listChanged)

public:
    struct Candidate {
        ContentFilter filter;
        QString label;  // what the list shows
        QRect rect;     // root coordinates
    };

    explicit ScreenPicker(QObject* parent = nullptr);
    ~ScreenPicker() override;

    // Other apps' windows on screen, front to back, then the monitors (the primary first).
    static std::vector<Candidate> candidates(const std::optional<QList<WindowInfo>>& windows,
                                             const std::vector<X11Screen::Monitor>& monitors, qint64 ownPid);

    // Shows the picker and waits; the first answer counts. `displaysOnly`: a screen, not a window.
    QCoro::Task<std::optional<ContentFilter>> pick(bool startOnDisplay, bool displaysOnly = false);
    // Why the last pick gave none although nobody cancelled it (nothing could be captured).
    static std::optional<QString> lastFailure() { return failure_; }
    void finish(std::optional<ContentFilter> filter);
    // The waiting pick, if any, gives none.
    static void cancel();
    // Our picker closes with its answer: nothing stays switched on.
    static void deactivate() {}

    // How the view layer shows a picker (and closes it on `answered`).
    static std::function<void(ScreenPicker*)>& presenter();

    // --- For the view: one operation a click ---
    Q_INVOKABLE void chooseWindow(int index);
    Q_INVOKABLE void chooseDisplay(int index);
    Q_INVOKABLE void dismiss() { finish(std::nullopt); }

    const std::vector<Candidate>& windowCandidates() const { return windows_; }
    const std::vector<Candidate>& displayCandidates() const { return displays_; }
    QVariantList windowItems() const;
    QVariantList displayItems() const;
    bool startOnDisplay() const { return startOnDisplay_; }
    bool isWaiting() const { return waiting_; }

signals:
    void listChanged();
    void answered();

private:
    std::vector<Candidate> windows_;
    std::vector<Candidate> displays_;
    bool startOnDisplay_ = false;
    bool waiting_ = false;
    std::optional<ContentFilter> answer_;
    static QPointer<ScreenPicker> current_;
    static std::optional<QString> failure_;

    struct CastPick {
        std::optional<ContentFilter> filter;
        bool cancelled = false;
        std::optional<QString> error;
    };
    static QCoro::Task<CastPick> pickCast(bool displaysOnly);
};
