/*
 * Binds the settings pages to the running app: shared objects are passed as borrowed pointers, and
 * calls out of the app go through small lambdas. The connection test's limits are not set here, so
 * they keep the defaults of the struct.
 */
#include "ui/settings/SettingsServices.h"

#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ProviderStore.h"
#include "aitools/AIConnect.h"
#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "platform/desktop/PackageInstaller.h"
#include "platform/system/MachineInfo.h"
#include "services/AppRelaunch.h"
#include "services/UpdateChecker.h"
#include "speech/LiveTranscriber.h"
#include "ui/kit/Links.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

SettingsServices SettingsServices::standard()
{
    SettingsServices s;
    s.settings = &Settings::standard();
    s.providers = &ProviderStore::shared();
    s.chatModel = &LocalAIModel::chat();
    s.searchModel = &LocalAIModel::search();
    s.tools = &AIConnect::shared();
    s.model = &AppModel::shared();
    s.speech = &LiveTranscriber::engine();
    // Wrapped in a lambda, so the system is asked when a page calls it and not while the bundle is
    // filled.
    s.packagesInstallable = [] { return PackageInstaller::isAvailable(); };
    s.installPackages = [](const QStringList& packages) { PackageInstaller::installWaiting(packages); };
    s.updates = &UpdateChecker::shared();
    s.physicalMemory = [] { return MachineInfo::physicalMemoryBytes(); };
    s.localServerFound = [] { return LocalAIServer::executable().has_value(); };
    s.openUrl = [](const QUrl& url) { Links::instance()->open(url.toString()); };
    s.copyText = [](const QString& text) { AIConnect::copyToPasteboard(text); };
    // The scheme is compared first, so any other link gives false without reaching the desktop.
    s.openMail = [](const QUrl& url) { return url.scheme() == u"mailto" && QDesktopServices::openUrl(url); };
    s.relaunch = [] { AppRelaunch::relaunch(); };
    s.permissions = PermissionServices::standard();
    // Relative to the program, so the app can be installed under any prefix: from /usr/bin,
    // cleanPath folds the ".." into /usr/share/orlatch/Acknowledgements.txt.
    s.noticesFile = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/../share/orlatch/Acknowledgements.txt"));
    return s;
}
