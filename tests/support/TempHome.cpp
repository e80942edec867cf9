/*
 * Moves the process's home into a temporary folder for as long as a TempHome lives, and gives
 * tests small file helpers. The environment and the standard settings store belong to the whole
 * process, so homes must be undone in the reverse order of their making.
 */
#include "support/TempHome.h"

#include "base/Settings.h"
#include "core/AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The constructor saves exactly these, so a variable it sets must also be listed here to be put
// back.
const char* const variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

}

TempHome::TempHome()
{
    EXPECT_TRUE(dir_.isValid());
    for (const char* name : variables) {
        const char* old = std::getenv(name);
        // Unset and set-but-empty are kept apart: nullopt leads to unsetenv later, an empty value
        // to setenv.
        saved_[name] = old ? std::optional<QByteArray>(old) : std::nullopt;
    }
    const QByteArray home = QFile::encodeName(dir_.path());
    setenv("HOME", home.constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").constData(), 1);
    Settings::standard().reopen(Settings::standardPath());
}

TempHome::~TempHome()
{
    // The log writes its lines on a queue of its own, into the folder it was given with each line:
    // one written after the folder is gone would make it again, left behind in the temporary folder.
    AppLog::flush();
    for (const auto& [name, value] : saved_) {
        if (value)
            setenv(name.constData(), value->constData(), 1);
        else
            unsetenv(name.constData());
    }
    // Comes after the variables are back and before dir_, a member, deletes the folder: the store
    // has left it by then.
    Settings::standard().reopen(Settings::standardPath());
}

QString TempHome::path(const QString& relative) const
{
    return relative.isEmpty() ? dir_.path() : dir_.path() + u'/' + relative;
}

QByteArray readFile(const QString& path)
{
    // A missing file and an empty one give the same result.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT only leaves this function: the test is marked failed, but its caller runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void breakTrash()
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // A file cannot be opened where a folder stands, so the old Trash goes first, with all it
    // holds. The location follows XDG_DATA_HOME, so call this while a TempHome lives.
    QDir(trash).removeRecursively();
    writeFile(trash, "not a folder");
}
