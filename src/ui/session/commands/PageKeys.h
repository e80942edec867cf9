#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

class SessionPane;
class QKeyEvent;
class QQuickItem;
class QQuickWindow;

// The recording page's keys, seen before the window's items while the page is on
// screen: Ctrl+F opens the find bar and Ctrl+G / Ctrl+Shift+G walk its hits even
// while typing; Ctrl+J gives the ask box the keyboard; and, only while no text field
// has the keyboard, no input method composes and no control reached with Tab holds it
// (Space presses that button), Ctrl+Z undoes the transcript's last change while its
// offer stands, and, with no slide open, Space plays or pauses, Left and Right jump
// 5 s, V shows or hides the video and Escape closes the find bar. Nothing
// is taken while a dialog, menu or popup of the window is open; other windows (the
// player window, floating panels) are never seen.
class PageKeys : public QObject {
    Q_OBJECT

public:
    static constexpr double step = 5;  // seconds

    explicit PageKeys(SessionPane& page, QObject* parent = nullptr);
    ~PageKeys() override;

    // The page's video button (the V key).
    std::function<void()> toggleVideo;
    // Ctrl+Shift+C: copy as Markdown; given by the share-and-export menu.
    std::function<bool()> copyMarkdown;

    // Watches the keys of the window that shows the page; a window already watched is left first.
    Q_INVOKABLE void install(QQuickWindow* window);
    Q_INVOKABLE void remove();
    bool installed() const { return window_ != nullptr; }

    // The decision for one key press in the page's window: true when the page took it.
    bool handle(const QKeyEvent& event, QQuickWindow& window);

    // Whether a popup, menu or dialog of the window's own overlay is open.
    static bool popupOpen(const QQuickWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SessionPane& page_;
    QPointer<QQuickWindow> window_;
};
