#pragma once

#include <QObject>

class GnomeKeysSection;
class LanguagePicker;
class PermissionList;
class SettingsPane;
class ShortcutRecorder;

// The general page: open at login, the interface language and the three global
// hot keys; then the permission list, as the guide shows it, in a card. Open at
// login is the pane's, as it is refreshed while the app is away.
class GeneralPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QObject* language READ languageObject CONSTANT)
    Q_PROPERTY(QObject* recordKey READ recordKeyObject CONSTANT)
    Q_PROPERTY(QObject* markKey READ markKeyObject CONSTANT)
    Q_PROPERTY(QObject* pauseKey READ pauseKeyObject CONSTANT)
    Q_PROPERTY(QObject* permissions READ permissionsObject CONSTANT)
    Q_PROPERTY(QObject* gnomeKeys READ gnomeKeysObject CONSTANT)

public:
    explicit GeneralPage(SettingsPane& pane);
    ~GeneralPage() override;

    bool launchAtLogin() const;
    LanguagePicker& language() { return *language_; }
    ShortcutRecorder& recorder(int role);  // in the order record, mark, pause
    PermissionList& permissions() { return *permissions_; }
    GnomeKeysSection& gnomeKeys() { return *gnomeKeys_; }

    Q_INVOKABLE void setLaunchAtLogin(bool on);

signals:
    void launchAtLoginChanged();

private:
    QObject* languageObject();
    QObject* recordKeyObject();
    QObject* markKeyObject();
    QObject* pauseKeyObject();
    QObject* permissionsObject();
    QObject* gnomeKeysObject();

    SettingsPane& pane_;
    LanguagePicker* language_;
    ShortcutRecorder* keys_[3];
    PermissionList* permissions_;
    GnomeKeysSection* gnomeKeys_;
};
