#pragma once

#include <QList>
#include <QString>
#include <QObject>
#include <QUrl>

#include <functional>

class AppModel;

// The app's menu commands, for the main window's menu bar and shortcuts.
class MainCommands : public QObject {
    Q_OBJECT

public:
    explicit MainCommands(std::function<void()> quit, QObject* parent = nullptr);
    // Over a model of the caller's, not the app's shared one.
    MainCommands(AppModel& model, std::function<void()> quit, QObject* parent = nullptr);

    Q_INVOKABLE void newRecording();  // switches the page only; the window is not raised
    Q_INVOKABLE void importFiles(const QList<QUrl>& files);
    Q_INVOKABLE void showHelp();
    // At `page` ("general", "recording", "ai", "templates", "about"); empty: the page shown last.
    Q_INVOKABLE void showSettings(const QString& page = {});
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void openReleaseNotes();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void quit();

private:
    AppModel& model() const;

    AppModel* model_ = nullptr;
    std::function<void()> quit_;
};
