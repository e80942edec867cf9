#include "app/AppDelegate.h"
#include "app/model/AppServices.h"
#include "ask/AskJobs.h"
#include "base/BackgroundPool.h"
#include "captions/CaptionLiveService.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/ShareCenter.h"
#include "core/AppRelease.h"
#include "core/L10n.h"
#include "meetings/MeetingLiveService.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/system/TerminationSignals.h"
#include "recording/EngineAudio.h"
#include "recording/RecordingController.h"
#include "services/AppRelaunch.h"
#include "services/BrandMigration.h"
#include "slides/LiveSlides.h"
#include "slides/SlideJobs.h"
#include "ui/kit/FramePacing.h"
#include "ui/main/Alert.h"
#include "ui/main/AlertShareDialogs.h"
#include "ui/main/MainWindowRouter.h"
#include "ui/record/live/MarkPanel.h"
#include "ui/session/ReportWebView.h"

#include <QApplication>
#include <QIcon>
#include <QQmlExtensionPlugin>
#include <QTimer>

#include <cstdio>
#include <cstring>

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_CaptionsPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_MeetingsPlugin)

int main(int argc, char* argv[])
{
    // Answered before any display is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Orlatch %s\n", AppRelease::version().toUtf8().constData());
            return 0;
        }
    }

    // The report view's web engine comes with the first report; what it needs of the
    // application is set before the application object, its shared context made beside the start.
    ReportWebView::prepareApplicationAside();
    QApplication app(argc, argv);
    FramePacing::install();
    QApplication::setApplicationName(QStringLiteral("Orlatch"));
    QApplication::setApplicationVersion(AppRelease::version());
    QApplication::setDesktopFileName(QStringLiteral("orlatch"));
    // The icon the hicolor theme has as "orlatch", built in (no theme lookup at start).
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qt-project.org/imports/Orlatch/Kit/appicon/orlatch.svg")));

    // One app per user: a later start hands its links (or "come to the front") to the first.
    // A first one that is slow to answer is still alive, and a second app beside it would
    // take its recording for an interrupted one: this start then ends instead.
    QStringList request = QApplication::arguments().mid(1);
    request.removeIf([](const QString& a) { return a.startsWith(u'-'); });
    // Started again by the app itself: the one that started it finishes its quit first.
    if (QApplication::arguments().contains(AppRelaunch::argument))
        SingleInstance::waitForEnd(QStringLiteral("orlatch"), 120'000);
    SingleInstance instance(QStringLiteral("orlatch"));
    switch (instance.claim(request, 30'000)) {
    case SingleInstance::Start::first:
        break;
    case SingleInstance::Start::handedOver:
        return 0;
    case SingleInstance::Start::unanswered:
        std::fprintf(stderr, "Orlatch is already running but did not answer; not starting a second one.\n");
        return 1;
    case SingleInstance::Start::failed:
        std::fprintf(stderr, "Orlatch cannot tell whether it already runs: %s\n",
                     instance.errorString().toLocal8Bit().constData());
        return 1;
    }

    ReportWebView::startSharedContext();

    // Before anything reads a setting or the library: the earlier product's may become ours.
    BrandMigration::run();
    L10n::useInterfaceLanguage(L10n::isEnglish());

    // The recorder the central model drives; set before the model is made.
    AppServices::standard().recorder = RecordingController::shared();
    AppServices::standard().audio = std::make_shared<EngineAudio>();
    AppServices::standard().ask = std::make_shared<AskJobs>();
    AppServices::standard().screen = std::make_shared<SlideJobs>();
    LiveSlides::collectInto(*RecordingController::shared());
    AppServices::standard().recordPane = std::make_shared<MarkPanelService>();
    AppServices::standard().live = std::make_shared<CaptionLiveService>();
    AppServices::standard().exchange = std::make_shared<ExchangeJobs>([] { return &ShareCenter::shared(); },
                                                                      windowQuestion(Alert::shared()));
    ShareCenter::useDialogs(std::make_unique<AlertShareDialogs>(Alert::shared()));
    CaptionWindow::shared().showRecordPage = [] { MainWindowRouter::shared().show(Route::record()); };
    AppServices::standard().live = std::make_shared<MeetingLiveService>(AppServices::standard().live);
    // The window's first frame does not wait for a thousand meta.json files.
    AppServices::standard().readLibraryAside = true;

    AppDelegate delegate;
    TerminationSignals::onSignal(app, [&delegate] { delegate.requestQuit(true); });
    QObject::connect(&instance, &SingleInstance::received, &delegate, &AppDelegate::handle);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, [&delegate, request] {
        delegate.applicationDidFinishLaunching();
        if (!request.isEmpty())
            delegate.openURLs(request);
    });
    const int status = QApplication::exec();
    settleBackgroundWork();
    // The quit path has run to its end (a recording finished, nothing left to save).
    AppRelaunch::startPending();
    return status;
}
