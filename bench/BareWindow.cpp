// The start-up benchmark's anchor: a bare Qt Quick window of the main window's
// size with one line of text, started and measured exactly as the app is.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Window
Window {
    title: "Anchor"
    width: 1000
    height: 680
    visible: true
    color: "#f6f6f4"
    Text { anchors.centerIn: parent; text: "A bare Qt Quick window"; font.pixelSize: 15 }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
