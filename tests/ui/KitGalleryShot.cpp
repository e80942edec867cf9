// Shows the kit gallery in one appearance and saves what it draws as a PNG:
//   orlatch_kit_gallery_shot <gallery.qml> <light|dark> <out.png> [initial properties as JSON]
// Run under an X server (the test starts its own), where Qt Quick draws with
// its shaders, so shadows and layers are in the picture.
#include "ui/kit/Theme.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Orlatch_KitPlugin)

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: orlatch_kit_gallery_shot <gallery.qml> <light|dark> <out.png> [properties]\n");
        return 2;
    }
    Theme::instance()->setDark(args.at(2) == QStringLiteral("dark"));

    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(args.at(1)));
    const QVariantMap properties =
        args.size() == 5 ? QJsonDocument::fromJson(args.at(4).toUtf8()).object().toVariantMap() : QVariantMap();
    std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->setPosition(0, 0);
    window->show();
    int frames = 0;
    // A few frames in: images, layers and the first layout have settled.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (++frames == 3) {
            const QImage shot = window->grabWindow();
            app.exit(shot.save(args.at(3)) ? 0 : 1);
        } else {
            window->update();
        }
    });
    QTimer::singleShot(20'000, &app, [&] { app.exit(3); });
    return app.exec();
}
