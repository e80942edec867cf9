/*
 * Brings an earlier data folder and earlier settings files over to the app's present places. run()
 * moves or merges the folder first, then builds one Source for each old settings file that can be
 * read and hands the list to copySettings(). What already exists at the destination wins
 * throughout, both for folder entries and for keys. Failed moves are logged and the rest goes on,
 * and a marker per source in the current settings keeps later runs from copying it again.
 */
#include "services/BrandMigration.h"

#include "base/JsonReader.h"
#include "base/Settings.h"
#include "core/AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace BrandMigration {

namespace {

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;  // a dangling link counts too
}

// Moves without ever replacing what lies at the destination; errno on failure.
bool moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean the flag or the call is not supported. Any other code is a real failure
    // and stays in errno for the caller to read.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: check first; the window is the launch's own.
    if (exists(to)) {
        // Gives the same code as the flagged rename does for a taken name, so moveDataFolder() can
        // treat both ways alike.
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist. Without the absolute path in
    // its place, two different missing files would compare as equal in run().
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

}  // namespace

void run()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (moveDataFolder(dataHome))
        AppLog::info(u"moved the Kest data folder"_s);

    Settings& settings = Settings::standard();
    std::vector<Source> sources;
    // The order decides conflicts: copySettings() keeps the first value it finds, so for a key in
    // both old files the one from oldAppDomain wins.
    for (const auto& [domain, marker] : {std::pair{oldAppDomain, oldAppMarker}, std::pair{kestDomain, kestMarker}}) {
        // Our own file is never a source of itself.
        if (canonical(domainPath(domain)) == canonical(settings.path()))
            continue;
        // A file that is missing or holds no object adds no source, so its marker stays unset and
        // a later launch looks again.
        if (const auto values = persistentDomain(domain))
            sources.push_back(Source{*values, marker});
    }
    if (const int copied = copySettings(sources, settings); copied > 0)
        AppLog::info(u"copied "_s + QString::number(copied) + u" old settings"_s);
}

bool moveDataFolder(const QString& dataHome)
{
    const QString kest = dataHome + u"/Kest"_s;
    const QString orlatch = dataHome + u"/Orlatch"_s;
    if (!exists(kest))
        return false;
    if (!exists(orlatch)) {
        if (moveNoReplace(kest, orlatch))
            return true;
        // The other side appeared meanwhile: merge below instead.
        if (errno != EEXIST) {
            AppLog::error(u"folder move failed: "_s + lastError());
            return false;
        }
    }
    bool moved = false;
    const QStringList names =
        QDir(kest).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Merging goes by top-level name only and does not descend into a folder both sides have. With
    // "a" and "b" in Kest and "b" in Orlatch, "a" moves, "b" stays, Kest remains because it is not
    // empty, and the result is true.
    for (const QString& name : names) {
        if (exists(orlatch + u'/' + name))
            continue;
        if (moveNoReplace(kest + u'/' + name, orlatch + u'/' + name))
            moved = true;
        else if (errno != EEXIST)
            AppLog::error(u"move "_s + name + u" failed: "_s + lastError());
    }
    // Only an empty folder goes; one that still holds entries (or cannot be read) stays.
    ::rmdir(QFile::encodeName(kest).constData());
    return moved;
}

int copySettings(const std::vector<Source>& sources, Settings& into)
{
    int total = 0;
    for (const Source& source : sources) {
        if (into.boolValue(source.marker, false))
            continue;
        int count = 0;
        for (auto it = source.values.constBegin(); it != source.values.constEnd(); ++it) {
            // Also skips keys that an earlier source in this same loop has just filled in.
            if (into.contains(it.key()))
                continue;
            into.set(it.key(), it.value());
            ++count;
        }
        // Set after the keys, and even when none were copied. From then on a key removed from the
        // settings is not brought back from the old file.
        into.set(source.marker, true);
        total += count;
    }
    return total;
}

QString domainPath(const QString& domain)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (domain == kestDomain)
        return config + u"/Kest/settings.json"_s;  // the earlier product kept its settings as we do
    return config + u'/' + domain + u"/settings.json"_s;
}

std::optional<QJsonObject> persistentDomain(const QString& domain)
{
    QFile file(domainPath(domain));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = Json::document(file.readAll());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

}  // namespace BrandMigration
