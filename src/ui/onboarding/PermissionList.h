#pragma once

#include "ui/onboarding/PermissionChecks.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class PermissionRows;
class Settings;
class SpeechAssetInventory;

// What the permission list stands on: the settings it writes, the bus it asks
// for notifications and PackageKit, the speech models it looks at, and the few
// ways out of the app it offers.
struct PermissionServices {
    Settings* settings = nullptr;             // none: the standard settings
    std::optional<QDBusConnection> bus;       // none: the session bus
    SpeechAssetInventory* speech = nullptr;   // none: the app's speech engine
    std::function<bool()> soundSettingsAvailable;
    std::function<void()> openSoundSettings;
    std::function<void(const QString&)> copyText;
    std::function<void()> relaunch;           // none: AppRelaunch::relaunch

    // The desktop's sound settings, the clipboard and the app's relaunch.
    static PermissionServices standard();
};

// What this computer offers the app before its first recording, each with a
// way to put it right: screen recording (an X11 session), the microphone and
// the computer's sound (on the sound server), notifications (a notification
// service on the bus), and the speech model of the chosen language (its
// package, installed through PackageKit where the desktop has it, else the apt
// line to run). Read when the list is made, again each time the app becomes
// active and when the sound devices change; nothing is guessed: a row shows
// granted only once the system answered so. Two places show it: the guide's
// permission step and, in a card, the settings' general page.
class PermissionList : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool inCard READ inCard CONSTANT)
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(bool relaunchHint READ relaunchHint NOTIFY changed)
    Q_PROPERTY(QString locale READ locale NOTIFY changed)
    Q_PROPERTY(QString localeLabel READ localeLabel NOTIFY changed)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // "checking", "ready", "missing", "installing", "failed" or "unsupported".
    Q_PROPERTY(QString modelState READ modelState NOTIFY changed)
    Q_PROPERTY(QString modelDetail READ modelDetail NOTIFY changed)
    Q_PROPERTY(QString modelCommand READ modelCommand NOTIFY changed)

public:
    enum class ModelState { checking, ready, missing, installing, failed, unsupported };

    PermissionList(PermissionServices services, bool inCard, QObject* parent = nullptr);
    ~PermissionList() override;

    bool inCard() const { return inCard_; }
    PermissionRows& rows() const { return *rows_; }
    bool relaunchHint() const;
    const QString& locale() const { return locale_; }
    QString localeLabel() const;
    QVariantList languages() const;
    ModelState model() const { return model_; }
    QString modelState() const;
    QString modelDetail() const;
    QString modelCommand() const { return modelCommand_; }

    // Asks the system again (the sound server, the bus, the display, the models).
    Q_INVOKABLE void refresh();
    // A row's switch or button: the way to put that row right.
    Q_INVOKABLE void act(const QString& key);
    // "重新打开 Orlatch": the next guide opens at the permission step.
    Q_INVOKABLE void relaunch();
    Q_INVOKABLE void chooseLocale(const QString& locale);
    Q_INVOKABLE void installModel();
    Q_INVOKABLE void copy(const QString& text);

    // The notification service offered where none runs.
    static inline const QString notificationPackage = QStringLiteral("dunst");

signals:
    void changed();

private:
    QObject* rowsObject() const;
    Settings& settings() const;
    QDBusConnection bus() const;
    SpeechAssetInventory& speech() const;
    bool soundSettings() const;
    void checkModel();
    void askNotifications();
    void publish();
    QCoro::Task<> runModelInstall(QString locale, QString package);
    QCoro::Task<> runNotificationInstall();

    PermissionServices services_;
    bool inCard_ = false;
    PermissionRows* rows_;
    std::optional<PermissionChecks::ScreenSession> screen_;
    std::optional<PermissionChecks::SoundFindings> sound_;
    std::optional<std::optional<QString>> notify_;
    bool askedScreen_ = false;
    bool installingNotifications_ = false;
    QString notifyCommand_;
    QString locale_;
    ModelState model_ = ModelState::checking;
    QString modelFailure_;
    QString modelCommand_;
    int soundWatch_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
