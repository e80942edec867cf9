#pragma once

#include "app/model/Route.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <optional>

// Brings the main window up at a page: menu commands, reopening the app, app
// links and notification clicks all come through here.
class MainWindowRouter : public QObject {
    Q_OBJECT

public:
    static MainWindowRouter& shared();

    // The window, remembered weakly; and what opens it again once it is gone.
    void setWindow(QQuickWindow* window);
    QQuickWindow* window() const { return window_; }
    std::function<void()> reopen;

    // Sets the model's page when one is given, then shows, raises and activates the window.
    void show(const std::optional<Route>& route = std::nullopt);

    // Asks the window manager to give `window` the keys, and asks again a little later while
    // none of our windows has them: a manager busy with a closing window may drop the first ask.
    static void activate(QWindow* window);

private:
    QPointer<QQuickWindow> window_;
};
