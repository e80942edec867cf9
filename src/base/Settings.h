#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// The app's user defaults: typed values under string keys, kept in one JSON
// file (JSON keeps the types that INI files lose). Reading never fails: a
// missing key or a value of another type reads as the caller's default.
// Every change is written through at once, atomically.
//
// changes() tells which key changed, after the new value is in place, on the
// thread that changed it; views that follow a setting live listen there.
class SettingsChanges : public QObject {
    Q_OBJECT

signals:
    void changed(const QString& key);
};

class Settings {
public:
    explicit Settings(QString path);

    // The app's own store, $XDG_CONFIG_HOME/Orlatch/settings.json.
    static Settings& standard();
    static QString standardPath();

    // Points the store at another file and reads it (tests give each case its own home).
    void reopen(const QString& path);
    QString path() const;

    bool contains(const QString& key) const;
    std::optional<QJsonValue> value(const QString& key) const;

    bool boolValue(const QString& key, bool fallback) const;
    double doubleValue(const QString& key, double fallback) const;
    qint64 integerValue(const QString& key, qint64 fallback) const;  // whole numbers only
    QString stringValue(const QString& key, const QString& fallback) const;
    std::optional<QString> string(const QString& key) const;
    // An array of strings; any other element makes the whole value the fallback.
    QStringList stringList(const QString& key, const QStringList& fallback = {}) const;

    // Returns false when the file could not be written; the value is kept for this run.
    // Storing the value a key already holds announces nothing.
    bool set(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);

    SettingsChanges& changes() { return changes_; }

    struct Loaded {
        QJsonObject values;
        bool writable = true;  // false: the file on disk must stay as it is
    };

private:
    bool persist();  // with mutex_ held

    mutable std::mutex mutex_;
    QString path_;
    QJsonObject values_;
    bool writable_ = true;
    SettingsChanges changes_;
};
