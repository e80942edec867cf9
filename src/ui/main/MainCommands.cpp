/*
 * Passes each command to the object that does the work: recording and imports to the model, help
 * and settings to the window router, and support, release notes and updates to the update checker.
 * Quitting runs the callback given at construction.
 */
#include "ui/main/MainCommands.h"

#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "services/UpdateChecker.h"
#include "ui/main/MainWindowRouter.h"

MainCommands::MainCommands(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {}

MainCommands::MainCommands(AppModel& model, std::function<void()> quit, QObject* parent)
    : QObject(parent), model_(&model), quit_(std::move(quit))
{
}

// Resolved on each call, so constructing the commands without a model does not itself touch the
// shared one.
AppModel& MainCommands::model() const { return model_ ? *model_ : AppModel::shared(); }

void MainCommands::newRecording() { model().setRoute(Route::record()); }

void MainCommands::importFiles(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    // The record page is chosen before the files are queued; an empty list has already returned
    // and leaves the page alone.
    model().setRoute(Route::record());
    model().enqueueImports(files, false);
}

void MainCommands::showHelp() { MainWindowRouter::shared().show(Route::help()); }

void MainCommands::showSettings(const QString& page)
{
    // The settings pane follows "settingsPage", also while it is on screen.
    if (!page.isEmpty())
        Settings::standard().set(QStringLiteral("settingsPage"), page);
    MainWindowRouter::shared().show(Route::settings());
}

void MainCommands::contactSupport() { UpdateChecker::shared().contactSupport(); }

void MainCommands::openReleaseNotes() { UpdateChecker::shared().openReleaseNotes(); }

void MainCommands::checkForUpdates() { UpdateChecker::shared().checkNow(); }

void MainCommands::quit()
{
    if (quit_)
        quit_();
}
