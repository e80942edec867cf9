/*
 * Leads requests for the main window through one process-wide router: the route is set first, a
 * missing window is reopened, and then it is shown and asked to take the focus.
 */
#include "ui/main/MainWindowRouter.h"

#include "app/model/AppModel.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

MainWindowRouter& MainWindowRouter::shared()
{
    static MainWindowRouter* router = new MainWindowRouter;
    return *router;
}

void MainWindowRouter::setWindow(QQuickWindow* window) { window_ = window; }

void MainWindowRouter::show(const std::optional<Route>& route)
{
    if (route)
        AppModel::shared().setRoute(*route);
    if (!window_ && reopen)
        reopen();
    // Still null when reopen has not called setWindow() by the time it returns.
    if (!window_)
        return;
    window_->show();
    window_->raise();
    activate(window_);
}

void MainWindowRouter::activate(QWindow* window)
{
    if (!window)
        return;
    window->requestActivate();
    const QPointer<QWindow> asked(window);
    for (const int ms : {300, 1000, 2500})
        QTimer::singleShot(ms, asked, [asked] {
            if (asked && asked->isVisible() && !QGuiApplication::focusWindow())
                asked->requestActivate();
        });
}
