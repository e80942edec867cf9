#pragma once

#include "ui/main/StatusIcons.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

class AppModel;
class QQmlApplicationEngine;
class QQmlComponent;
class QSystemTrayIcon;
class MainCommands;
class MainViewModel;
class MenuBarPanelModel;
class ShutdownWatch;

// The application's shell: the start-up sequence once the event loop runs,
// the main window, the status item and its panel, app links handed over by
// later starts, and the answer to quitting.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();

    // A later start's request: its app links, or nothing ("come to the front").
    void handle(const QStringList& request);
    // orlatch:// and kest:// links, in order; the last valid one decides the page.
    void openURLs(const QStringList& urls);
    void reopen();

    // Quit, Ctrl+Q and the status item's menu ask here. A recording is stopped
    // and saved first; work that would be lost makes the app ask, unless the
    // system asked (a signal, the session ending): nobody may be there to answer.
    void requestQuit(bool systemAsked = false);
    // Once, as the event loop ends: what a crash or an earlier run could leave behind goes.
    void applicationWillTerminate();

    QQmlApplicationEngine& engine();

private:
    QCoro::Task<> useDesktopShortcuts(AppModel& model);
    void setUpStatusItem();
    void setUpSessionEnd();
    void updateStatusItem();
    void togglePopover();
    void showMainWindow();
    MainCommands* commands();

    std::unique_ptr<QQmlApplicationEngine> engine_;
    // The main window's files, read on QML's loader thread while the rest of the start runs.
    std::unique_ptr<QQmlComponent> windowFiles_;
    QSystemTrayIcon* statusItem_ = nullptr;
    StatusIcons::Face statusFace_;  // what the tray was last handed
    MainCommands* commands_ = nullptr;
    MainViewModel* view_ = nullptr;
    MenuBarPanelModel* panelModel_ = nullptr;
    QObject* popover_ = nullptr;
    ShutdownWatch* shutdown_ = nullptr;
    // The first sound check's end, after which what it held goes back.
    QMetaObject::Connection firstCheckEnd_;
    bool soundCheckRan_ = false;
    bool quitting_ = false;
    bool terminated_ = false;
};
