#pragma once

#include <QByteArray>
#include <QString>

// Opening at login: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/orlatch.desktop,
// which the desktop session reads when the user logs in. The entry on disk is the
// only state: what is there is what the session will do.
class LoginItem {
public:
    // Only `enabled` means the app opens at login; a missing entry, or one the
    // user switched off in the desktop's settings (Hidden, or GNOME's own key), is not.
    enum class Status { enabled, notRegistered };

    // The entry file, and the program it starts.
    LoginItem(QString entryPath, QString executable);
    static LoginItem mainApp();  // this user's entry for this executable
    static QString defaultPath();

    const QString& entryPath() const { return path_; }

    Status status() const;
    // Both throw FileError; the entry is written whole (atomically) or left as it was.
    void registerItem() const;
    void unregisterItem() const;

    // The entry's text for a program path, with the path quoted as the
    // Desktop Entry rules for Exec ask.
    static QByteArray entryText(const QString& executable);
    static QString execQuoted(const QString& path);

private:
    QString path_;
    QString executable_;
};
