#include "ui/main/Alert.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace Alert {

int ask(QQmlEngine& engine, const QString& message, const QString& informative, const QStringList& buttons)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Orlatch/Main/AlertWindow.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("message"), message},
         {QStringLiteral("informative"), informative},
         {QStringLiteral("buttons"), buttons}}));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        return -1;
    // Modal: the caller's work waits here while the event loop keeps the app alive.
    QEventLoop loop;
    QObject::connect(window, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
        if (!visible)
            loop.quit();
    });
    window->show();
    window->requestActivate();
    loop.exec();
    return window->property("result").toInt();
}

}  // namespace Alert
