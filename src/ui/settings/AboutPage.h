#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class SettingsPane;

// The about page: the version with its release date, the update check and the
// release notes, a mail to support with the version and system filled in, the
// app log saved to a file the user picks (keys and tokens already masked in it),
// and the licence notices.
class AboutPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString legalLine READ legalLine CONSTANT)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(QUrl suggestedLogFile READ suggestedLogFile CONSTANT)
    Q_PROPERTY(QString logMessage READ logMessage CONSTANT)
    Q_PROPERTY(bool savingLog READ savingLog NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveError NOTIFY changed)

public:
    explicit AboutPage(SettingsPane& pane);

    // The version, and " · " with the release date when the build carries a valid one.
    static QString versionText(const QString& version, const std::optional<QString>& releaseDate);
    QString versionLine() const;
    QString description() const;
    QString legalLine() const;
    bool checking() const;
    static QString logFileDate();  // today, "yyyy-MM-dd"
    QUrl suggestedLogFile() const;
    QString logMessage() const;
    bool savingLog() const { return savingLog_; }
    const QString& saveError() const { return saveError_; }

    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openReleaseNotes();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void saveLog(const QUrl& file);
    Q_INVOKABLE void dismissSaveError();
    Q_INVOKABLE void showNotices();

signals:
    void changed();
    void logSaved(const QString& path);

private:
    QCoro::Task<> runSaveLog(QString path);

    SettingsPane& pane_;
    bool savingLog_ = false;
    QString saveError_;
};
