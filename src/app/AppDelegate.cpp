#include "app/AppDelegate.h"

#include "ai/LocalAIServer.h"
#include "aitools/AIConnect.h"
#include "aitools/AIReadWriter.h"
#include "app/model/AppModel.h"
#include "app/ModelAIReadSource.h"
#include "captions/CaptionWindow.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "exchange/ShareCenter.h"
#include "library/SessionLink.h"
#include "platform/hotkeys/GlobalShortcutsPortal.h"
#include "platform/windows/WindowList.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "platform/power/ShutdownWatch.h"
#include "platform/system/FreedMemory.h"
#include "recording/SoundChecker.h"
#include "services/AppMover.h"
#include "services/AppRelaunch.h"
#include "services/Notifier.h"
#include "services/Recorder.h"
#include "services/UpdateChecker.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/MainWindowRouter.h"
#include "ui/main/MenuBarPanelModel.h"
#include "ui/main/PanelPlacement.h"
#include "ui/main/StatusIcons.h"
#include "ui/record/live/MarkPanel.h"
#include "ui/screen/ScreenViews.h"
#include "ui/session/ReportWebView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QUrl mainWindowFile() { return QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s); }

QCoro::Task<> stopThenQuit(Recorder& recorder)
{
    co_await recorder.stop();
    QCoreApplication::quit();
}

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

AppDelegate::~AppDelegate()
{
    // The windows go first, while every member is still whole: taking the record page down stops
    // its sound check, whose end this delegate answers (with members declared after the engine,
    // already gone by the time the engine would go by itself: a crash on every quit while a check ran).
    delete popover_;
    popover_ = nullptr;
    disconnect(firstCheckEnd_);
    engine_.reset();
}

QQmlApplicationEngine& AppDelegate::engine()
{
    if (!engine_) {
        engine_ = std::make_unique<QQmlApplicationEngine>();
        ScreenViews::install(*engine_);  // the screen picker and range panel of a recording's start
    }
    return *engine_;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (AppMover::offerMove())
        return;  // quitting for the relaunch
    QDir().mkpath(AppPaths::root());
    AppLog::info(u"launched: "_s + AppLog::header());
    // The mark-note panel is made with the app's engine, beside the other windows.
    MarkPanel::shared().setEngine(&engine());
    // The main window's files and the modules they import are read aside meanwhile.
    windowFiles_ = std::make_unique<QQmlComponent>(&engine(), mainWindowFile(), QQmlComponent::Asynchronous);
    setUpStatusItem();
    AppModel& model = AppModel::shared();
    setUpSessionEnd();
    model.registerHotKeys();
    useDesktopShortcuts(model);
    model.recoverAtLaunch();
    MainWindowRouter::shared().reopen = [this] { showMainWindow(); };
    AppRelaunch::setQuitPath([this] { requestQuit(); });
    // The update check's answer is asked inside the main window; the check goes on at once.
    UpdateChecker::shared().setAlertPresenter([this](const UpdateChecker::Alert& alert) {
        showMainWindow();
        const bool offersRelease = alert.buttons.size() == 3;  // download, what changed, later
        ::Alert::shared().ask(alert.message, alert.text, alert.buttons, [offersRelease](int chosen) {
            if (!offersRelease)
                return;
            if (chosen == 0)
                UpdateChecker::shared().openDownloadPage();
            else if (chosen == 1)
                UpdateChecker::shared().openReleaseNotes();
        });
        return -1;
    });
    AIReadWriter::shared().start(&ModelAIReadSource::shared());
    model.whenLibraryLoaded([] { AIReadWriter::refresh(&ModelAIReadSource::shared()); });
    AIConnect::shared().setSource(&ModelAIReadSource::shared());
    AIConnect::shared().repairMoved();

    Notifier& notifier = Notifier::shared();
    notifier.onOpen = [&model](const QString& id) {
        QTimer::singleShot(0, &model, [&model, id] {
            const auto current = model.recorder().current();
            // A notice of no recording yet is about the one that starts.
            MainWindowRouter::shared().show(id.isEmpty() || (current && current->id == id) ? Route::record()
                                                                                            : Route::session(id));
        });
    };
    notifier.onOpenReport = [&model](const QString& id) {
        QTimer::singleShot(0, &model, [id] { MainWindowRouter::shared().show(Route::session(id)); });
    };
    notifier.start();
    showMainWindow();
}

void AppDelegate::handle(const QStringList& request)
{
    if (request.isEmpty())
        reopen();
    else
        openURLs(request);
}

void AppDelegate::openURLs(const QStringList& urls)
{
    AppModel& model = AppModel::shared();
    for (const QString& text : urls) {
        if (model.runHotKeyLink(text))
            continue;  // a key of the desktop's own, run as a link (GNOME's custom shortcuts)
        const auto moment = SessionLink::parse(text);
        if (!moment || !model.store().meta(moment->id))
            continue;
        AppLog::info(u"opening "_s + moment->id + u" at "_s + QString::number(moment->seconds) + u" s"_s);
        MainWindowRouter::shared().show();
        model.openSession(moment->id, moment->seconds);
    }
}

QCoro::Task<> AppDelegate::useDesktopShortcuts(AppModel& model)
{
    // On Wayland no program may take keys for the session: the desktop's own, where its portal binds them.
    if (!WindowList::isWaylandSession())
        co_return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    auto asking = GlobalShortcutsPortal::offered(bus);
    if (co_await std::move(asking)) {
        AppLog::info(u"global hot keys through the desktop's shortcuts portal"_s);
        model.useDesktopShortcuts(bus);
    }
}

void AppDelegate::reopen()
{
    QTimer::singleShot(0, this, [] {
        QQuickWindow* window = MainWindowRouter::shared().window();
        if (!window || !window->isVisible())
            MainWindowRouter::shared().show();
    });
}

void AppDelegate::requestQuit(bool systemAsked)
{
    if (quitting_)
        return;
    AppModel& model = AppModel::shared();
    if (model.recorder().isRecording()) {
        quitting_ = true;
        stopThenQuit(model.recorder());
        return;
    }
    const auto warning = model.quitWarning();
    if (!warning || systemAsked) {
        QCoreApplication::quit();
        return;
    }
    // Asked inside the main window; the jobs and the recorder's tick go on meanwhile.
    showMainWindow();
    Alert::shared().ask(tr("还有事情没做完"),
                        *warning + u"\n\n"_s
                            + tr("不想等的话，关掉窗口就行：Orlatch 会在托盘里继续做完，做好了发通知。"),
                        {tr("继续等待"), tr("仍然退出")}, [](int answer) {
                            if (answer == 1)
                                QCoreApplication::quit();
                            else
                                AppRelaunch::cancel();  // staying: no second app beside this one
                        });
}

void AppDelegate::applicationWillTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    AIReadWriter::shared().stop();
    LocalAIServer::killLeftovers();
}

void AppDelegate::setUpSessionEnd()
{
    // The machine going down, or the desktop session ending, takes the path of
    // SIGTERM. logind waits for a delay lock only when it was taken before it
    // announced the shutdown, so the lock is held whenever a recording may
    // need saving, from its start until it is saved.
    shutdown_ = new ShutdownWatch(u"Orlatch"_s, u"Orlatch is saving a recording"_s, this);
    connect(shutdown_, &ShutdownWatch::lockFailed, this,
            [](const QString& reason) { AppLog::info(u"shutdown lock not held: "_s + reason); });
    connect(shutdown_, &ShutdownWatch::shutdownStarting, this, [this] {
        AppLog::info(u"the system is shutting down"_s);
        requestQuit(true);
    });
    Recorder& recorder = AppModel::shared().recorder();
    const auto follow = [this, &recorder] { shutdown_->setDelaying(recorder.isBusy()); };
    connect(&recorder, &Recorder::phaseChanged, this, follow);
    follow();
#ifndef QT_NO_SESSIONMANAGER
    // Not from inside the session manager's call: it must get its answer first.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { QTimer::singleShot(0, this, [this] { requestQuit(true); }); });
#endif
}

void AppDelegate::setUpStatusItem()
{
    // Closing the window leaves the app in the tray. Without a tray the window
    // is the only way back, so closing it quits.
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    QApplication::setQuitOnLastWindowClosed(!tray);
    if (!tray)
        return;
    statusItem_ = new QSystemTrayIcon(this);
    statusFace_.setIcon = [this](const QIcon& icon) { statusItem_->setIcon(icon); };
    statusFace_.setToolTip = [this](const QString& tip) { statusItem_->setToolTip(tip); };
    auto* menu = new QMenu();
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    menu->addAction(tr("打开 Orlatch"), this, [] { MainWindowRouter::shared().show(); });
    menu->addAction(tr("新录制"), this, [] { MainWindowRouter::shared().show(Route::record()); });
    menu->addAction(tr("设置…"), this, [] { MainWindowRouter::shared().show(Route::settings()); });
    menu->addSeparator();
    menu->addAction(tr("退出 Orlatch"), this, [this] { requestQuit(); });
    statusItem_->setContextMenu(menu);
    connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePopover();
    });
    Recorder& recorder = AppModel::shared().recorder();
    // The recorder announces before it stores: read once the value is in.
    connect(&recorder, &Recorder::willChange, this, &AppDelegate::updateStatusItem, Qt::QueuedConnection);
    connect(&recorder, &Recorder::phaseChanged, this, &AppDelegate::updateStatusItem);
    updateStatusItem();
    statusItem_->show();
}

void AppDelegate::updateStatusItem()
{
    if (!statusItem_)
        return;
    const Recorder& recorder = AppModel::shared().recorder();
    const bool dark = StatusIcons::darkPanel();
    using State = StatusIcons::Face::State;
    if (recorder.isRecording()) {
        // Trays show no text beside an icon: the elapsed time goes into the tooltip.
        statusFace_.show(recorder.paused() ? State::paused : State::recording, dark,
                         u"Orlatch · "_s + Transcript::clock(recorder.elapsed()));
    } else {
        statusFace_.show(State::idle, dark, u"Orlatch"_s);
    }
}

void AppDelegate::togglePopover()
{
    if (auto* shown = qobject_cast<QWindow*>(popover_); shown && shown->isVisible()) {
        shown->close();
        return;
    }
    // Each opening starts with fresh view state (the level history among it); the
    // old panel goes before the model it shows.
    delete popover_;
    popover_ = nullptr;
    delete panelModel_;
    panelModel_ = new MenuBarPanelModel(AppModel::shared(), &CaptionWindow::shared(), this);
    panelModel_->close = [this] {
        if (auto* shown = qobject_cast<QWindow*>(popover_))
            shown->close();
    };
    panelModel_->quit = [this] { requestQuit(); };
    QQmlComponent component(&engine(), QUrl(u"qrc:/qt/qml/Orlatch/Main/MenuBarPanel.qml"_s));
    QObject* panel = component.createWithInitialProperties({{u"model"_s, QVariant::fromValue(panelModel_)}});
    auto* window = qobject_cast<QWindow*>(panel);
    if (!window) {
        delete panel;
        return;
    }
    delete popover_;
    popover_ = panel;
    // Trays over D-Bus give no icon geometry: the pointer, which just clicked it, stands in.
    const QRect iconRect = statusItem_ ? statusItem_->geometry() : QRect();
    const std::optional<QRect> icon = iconRect.isEmpty() ? std::nullopt : std::optional(iconRect);
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(icon ? icon->center() : cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    window->setPosition(screen ? PanelPlacement::topLeft(icon, cursor, window->size(), screen->availableGeometry())
                               : cursor);
    window->show();
    window->requestActivate();
}

MainCommands* AppDelegate::commands()
{
    if (!commands_)
        commands_ = new MainCommands([this] { requestQuit(); }, this);
    return commands_;
}

void AppDelegate::showMainWindow()
{
    QQmlApplicationEngine& e = engine();
    if (e.rootObjects().isEmpty()) {
        if (!view_) {
            view_ = new MainViewModel(AppModel::shared(), Settings::standard(), Alert::shared(), this);
            view_->setShareCenter(&ShareCenter::shared());
        }
        e.setInitialProperties({{u"commands"_s, QVariant::fromValue(commands())},
                                {u"view"_s, QVariant::fromValue(static_cast<QObject*>(view_))}});
        // Its OpenGL context shares with the one the report's web engine uses.
        ReportWebView::useSharedContext();
        e.load(mainWindowFile());
        windowFiles_.reset();
        if (e.rootObjects().isEmpty()) {
            AppLog::error(u"the main window could not be loaded"_s);
            return;
        }
        auto* window = qobject_cast<QQuickWindow*>(e.rootObjects().constFirst());
        MainWindowRouter::shared().setWindow(window);
        SoundChecker::shared().setMainWindow(window);
        // The record page's sound check listens from the start until it stops by itself (or the
        // page goes); what its capture held goes back once, a moment after that first check ends
        // (its streams close on their own thread).
        firstCheckEnd_ = connect(&SoundChecker::shared(), &SoundChecker::changed, this, [this] {
            if (SoundChecker::shared().running()) {
                soundCheckRan_ = true;
            } else if (soundCheckRan_) {
                disconnect(firstCheckEnd_);
                QTimer::singleShot(1000, qApp, [] { FreedMemory::giveBack(); });
            }
        });
        // Once the first frame is on screen the rest of the start begins; once the library is
        // in too, what the start freed goes back.
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [] {
                AppModel::shared().firstFrameShown();
                AppModel::shared().whenLibraryLoaded(
                    [] { QTimer::singleShot(0, qApp, [] { FreedMemory::giveBack(); }); });
            },
            Qt::SingleShotConnection);
    }
    if (QQuickWindow* window = MainWindowRouter::shared().window()) {
        window->show();
        window->raise();
        window->requestActivate();
    }
}
