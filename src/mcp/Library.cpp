#include "mcp/Library.h"

#include "aitools/AIReadCoding.h"
#include "base/JsonReader.h"
#include "mcp/SessionsWatch.h"

#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

Library::Library(QString root) : root_(std::move(root)) {}

Library::~Library() = default;

QString Library::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Orlatch"_s;
}

QString Library::sessions() const { return root_ + u"/Sessions"_s; }

QByteArray Library::Stamp::bytes() const
{
    QByteArray out;
    for (const quint64 v : {quint64(seconds), quint64(nanoseconds), quint64(size), device, inode}) {
        char b[8];
        qToLittleEndian(v, b);
        out.append(b, 8);
    }
    return out;
}

std::optional<Library::Stamp> Library::Stamp::fromBytes(const QByteArray& bytes)
{
    if (bytes.size() != 40)
        return std::nullopt;
    quint64 v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = qFromLittleEndian<quint64>(bytes.constData() + 8 * i);
    return Stamp{qint64(v[0]), qint64(v[1]), qint64(v[2]), v[3], v[4]};
}

std::vector<Library::Listed> Library::list() const { return list(nullptr); }

const std::vector<Library::Listed>& Library::watchedList()
{
    if (!watch_)
        watch_ = std::make_unique<SessionsWatch>(sessions(), AIRead::fileName);
    if (listings_ > 0 && watch_->quiet())
        return listed_;
    watch_->begin();
    listed_ = list(watch_.get());
    ++listings_;
    return listed_;
}

std::vector<Library::Listed> Library::list(SessionsWatch* watch) const
{
    std::vector<Listed> out;
    const QString folder = sessions();
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return out;
    const QString tail = u'/' + AIRead::fileName;
    const QByteArray fileTail = QFile::encodeName(tail);
    QByteArray relative;
    // The folder's own order; one stat per entry, relative to the open folder.
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;  // a plain file holds no recording
        relative.clear();
        relative.append(name);
        if (watch)
            watch->track(relative);
        relative.append(fileTail);
        // Nanoseconds, straight from the file system: a cached status would hide a rewrite.
        struct stat status {};
        if (::fstatat(::dirfd(dir), relative.constData(), &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        const QString entry = QFile::decodeName(name);
        out.push_back({entry, folder + u'/' + entry + tail,
                       {qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), qint64(status.st_size),
                        quint64(status.st_dev), quint64(status.st_ino)}});
    }
    ::closedir(dir);
    return out;
}

std::optional<AIReadFile> Library::read(const QString& path, bool* opened)
{
    QFile bytes(path);
    if (opened)
        *opened = bytes.open(QIODevice::ReadOnly);
    if (!(opened ? *opened : bytes.open(QIODevice::ReadOnly)))
        return std::nullopt;
    try {
        AIReadFile decoded = AIReadCoding::decodeFile(bytes.readAll());
        if (decoded.version > AIRead::formatVersion)
            return std::nullopt;
        return decoded;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

std::vector<Library::File> Library::files()
{
    std::vector<File> out;
    QSet<QString> seen;
    for (const Listed& entry : list()) {
        seen.insert(entry.name);
        const auto cached = cache_.constFind(entry.name);
        if (cached != cache_.cend() && cached->stamp.sameTime(entry.stamp)) {
            out.push_back(cached->file);
            continue;
        }
        // A large broken file would otherwise be read and parsed again on every call.
        const auto refused = refused_.constFind(entry.name);
        if (refused != refused_.cend() && *refused == entry.stamp)
            continue;
        bool opened = false;
        auto decoded = read(entry.path, &opened);
        if (!decoded) {
            if (opened)  // one that could not be opened is tried again next time
                refused_.insert(entry.name, entry.stamp);
            continue;
        }
        refused_.remove(entry.name);
        auto file = std::make_shared<const AIReadFile>(std::move(*decoded));
        cache_.insert(entry.name, {entry.stamp, file});
        out.push_back(std::move(file));
    }
    refused_.removeIf([&](const auto& entry) { return !seen.contains(entry.key()); });
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = cache_.erase(it);
    }
    sortNewestFirst(out, [](const File& f) { return f->createdAt; });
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
