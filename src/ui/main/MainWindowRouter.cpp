#include "ui/main/MainWindowRouter.h"

#include "app/model/AppModel.h"

#include <QQuickWindow>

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
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->requestActivate();
}
