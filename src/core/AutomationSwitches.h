#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The automation and demonstration switches of the recording page ("KestShare",
// "KestVideoAt", …): given on the command line as "--KestShare=share" or in the
// environment as KestShare=share, never read from the settings file. A switch can
// share or withdraw a report or fake a reading, so no file on disk may turn one on.
// The command line wins over the environment. Main thread.
class AutomationSwitches {
public:
    // The process's switches, read from its arguments and environment on first use.
    static AutomationSwitches& shared();
    // Reads them again (a test that changed its environment).
    static void reread();

    AutomationSwitches(const QStringList& arguments, const QProcessEnvironment& environment);

    bool contains(const QString& key) const { return values_.contains(key); }
    std::optional<QString> string(const QString& key) const;
    // "1", "true", "yes" (any case) are true; "0", "false", "no" false; anything else absent.
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;  // finite numbers only

    // Only names of this form are switches.
    static bool isSwitchName(const QString& key);

private:
    QHash<QString, QString> values_;
};
