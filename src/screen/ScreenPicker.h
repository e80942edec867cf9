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

// Our stand-in for the system's window-or-display chooser: it offers the other
// applications' windows on screen (ours are left out by _NET_WM_PID) and each
// monitor, and hands back the chosen one as a content filter, or none. The
// picker window is a QML view over this object; the view layer registers how
// to show it, and without a view (no display) a pick gives none at once.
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

    // Shows the picker and waits; the first answer counts.
    QCoro::Task<std::optional<ContentFilter>> pick(bool startOnDisplay);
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
};
