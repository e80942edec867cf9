/*
 * Lists the entries of root/Sessions that hold an AI-read file, each with a stamp of its file
 * status, and decodes single files and the readiness marker on request. watchedList() hands back
 * the last listing while the watch stays quiet, and otherwise restarts the watch and lists again.
 * Listing opens no recording file: a caller compares stamps first and calls read() for what
 * changed. A folder that can't be opened gives an empty list, and a file that does not decode
 * gives nullopt. No lock guards the cached listing or the watch.
 */
#include "mcp/Library.h"

#include "aitools/AIReadCoding.h"
#include "base/JsonReader.h"
#include "mcp/SessionsWatch.h"

#include <QFile>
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

// Seven little-endian 64-bit numbers, 56 bytes in all. fromBytes() reads them back by position, so
// the order here and there must change together.
QByteArray Library::Stamp::bytes() const
{
    QByteArray out;
    for (const quint64 v : {quint64(seconds), quint64(nanoseconds), quint64(size), device, inode, quint64(changeSeconds),
                            quint64(changeNanoseconds)}) {
        char b[8];
        qToLittleEndian(v, b);
        out.append(b, 8);
    }
    return out;
}

std::optional<Library::Stamp> Library::Stamp::fromBytes(const QByteArray& bytes)
{
    constexpr int count = 7;
    // Any length but 56 bytes gives nullopt, which equals no real stamp, so the index reads that
    // recording's file again.
    if (bytes.size() != 8 * count)
        return std::nullopt;
    quint64 v[count];
    for (int i = 0; i < count; ++i)
        v[i] = qFromLittleEndian<quint64>(bytes.constData() + 8 * i);
    return Stamp{qint64(v[0]), qint64(v[1]), qint64(v[2]), v[3], v[4], qint64(v[5]), qint64(v[6])};
}

std::vector<Library::Listed> Library::list() const { return list(nullptr); }

const std::vector<Library::Listed>& Library::watchedList()
{
    if (!watch_)
        watch_ = std::make_unique<SessionsWatch>(sessions(), AIRead::fileName);
    // The count covers the first call, when nothing has been listed yet; an empty listing made
    // later is still a valid answer to keep.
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
        // Some file systems report no entry type, and a link may lead to a folder, so both go on
        // to the stat below.
        if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;  // a plain file holds no recording
        relative.clear();
        relative.append(name);
        // Tracked before the stat and even when no AI-read file is there yet, since a folder can
        // gain one later.
        if (watch)
            watch->track(relative);
        relative.append(fileTail);
        // Nanoseconds, straight from the file system: a cached status would hide a rewrite.
        struct stat status {};
        // With flag 0 links are followed, so the stamp is that of the file a link leads to.
        if (::fstatat(::dirfd(dir), relative.constData(), &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        const QString entry = QFile::decodeName(name);
        out.push_back({entry, folder + u'/' + entry + tail,
                       {qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), qint64(status.st_size),
                        quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_ctim.tv_sec),
                        qint64(status.st_ctim.tv_nsec)}});
    }
    ::closedir(dir);
    return out;
}

std::optional<AIReadFile> Library::read(const QString& path, bool* opened)
{
    QFile bytes(path);
    if (opened)
        *opened = bytes.open(QIODevice::ReadOnly);
    // When the caller passed `opened`, the file was opened just above and that result is used;
    // otherwise it is opened here, so open() runs once either way.
    if (!(opened ? *opened : bytes.open(QIODevice::ReadOnly)))
        return std::nullopt;
    // Decoding holds many times the file's size: one that grew past the limit after it
    // was listed is not read either.
    if (bytes.size() > largestFile)
        return std::nullopt;
    // The file may grow between size() and this read, so the bytes really read are measured too.
    const QByteArray whole = bytes.readAll();
    if (whole.size() > largestFile)
        return std::nullopt;
    try {
        AIReadFile decoded = AIReadCoding::decodeFile(whole);
        if (decoded.version > AIRead::formatVersion)
            return std::nullopt;
        return decoded;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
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
