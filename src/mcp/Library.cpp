#include "mcp/Library.h"

#include "aitools/AIReadCoding.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

Library::Library(QString root) : root_(std::move(root)) {}

QString Library::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Orlatch"_s;
}

QString Library::sessions() const { return root_ + u"/Sessions"_s; }

std::vector<Library::File> Library::files()
{
    std::vector<File> out;
    QSet<QString> seen;
    const QDir folder(sessions());
    const QStringList names =
        folder.exists() ? folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Unsorted)
                        : QStringList();
    for (const QString& name : names) {
        const QString path = sessions() + u'/' + name + u'/' + AIRead::fileName;
        // Nanoseconds, straight from the file system: a cached status would hide a rewrite.
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const Stamp stamp{qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), qint64(status.st_size),
                          quint64(status.st_dev), quint64(status.st_ino)};
        seen.insert(name);
        const auto cached = cache_.constFind(name);
        if (cached != cache_.cend() && cached->stamp.sameTime(stamp)) {
            out.push_back(cached->file);
            continue;
        }
        // A large broken file would otherwise be read and parsed again on every call.
        const auto refused = refused_.constFind(name);
        if (refused != refused_.cend() && *refused == stamp)
            continue;
        QFile bytes(path);
        if (!bytes.open(QIODevice::ReadOnly))
            continue;
        try {
            auto decoded = std::make_shared<const AIReadFile>(AIReadCoding::decodeFile(bytes.readAll()));
            if (decoded->version > AIRead::formatVersion) {
                refused_.insert(name, stamp);
                continue;
            }
            refused_.remove(name);
            cache_.insert(name, {stamp, decoded});
            out.push_back(std::move(decoded));
        } catch (const Json::DecodeError&) {
            refused_.insert(name, stamp);
            continue;
        }
    }
    refused_.removeIf([&](const auto& entry) { return !seen.contains(entry.key()); });
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = cache_.erase(it);
    }
    std::stable_sort(out.begin(), out.end(), [](const File& a, const File& b) { return a->createdAt > b->createdAt; });
    return out;
}

Library::File Library::file(const QString& id)
{
    for (File& f : files()) {
        if (f->id == id)
            return f;
    }
    return nullptr;
}

std::optional<AIReadyMarker> Library::readyMarker() const
{
    QFile bytes(root_ + u'/' + AIReadyMarker::fileName);
    if (!bytes.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const AIReadyMarker marker = AIReadCoding::decodeMarker(bytes.readAll());
        if (marker.version > AIRead::formatVersion)
            return std::nullopt;
        return marker;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}
