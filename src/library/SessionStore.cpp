#include "library/SessionStore.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/JsonReader.h"
#include "core/AppPaths.h"
#include "platform/desktop/Trash.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

SessionStoreError::SessionStoreError(Case which, QString detail)
    : std::runtime_error(detail.toStdString()), which_(which), detail_(std::move(detail))
{
}

QString SessionStoreError::userText() const
{
    switch (which_) {
    case Case::noSuchRecording: return tr("找不到这条录音。");
    case Case::notCreated: return tr("没能新建录音文件夹：%1").arg(detail_);
    case Case::notSaved: return tr("录音信息没能保存：%1").arg(detail_);
    case Case::notTrashed: return tr("没能把录音移到回收站：%1").arg(detail_);
    }
    return {};
}

SessionStore::SessionStore(const std::optional<QString>& root)
    : root_(root ? *root : AppPaths::root() + u"/Sessions"_s)
{
    QDir().mkpath(root_);
}

SessionStore& SessionStore::shared()
{
    static SessionStore store;
    return store;
}

bool SessionStore::isValidId(const QString& id)
{
    return !id.isEmpty() && id != u"."_s && id != u".."_s && !id.contains(u'/') && !id.contains(QChar(0));
}

QString SessionStore::folder(const QString& id) const
{
    if (!isValidId(id))
        throw SessionStoreError(SessionStoreError::Case::noSuchRecording, id);
    return root_ + u'/' + id;
}

QString SessionStore::file(const QString& name, const QString& id) const { return folder(id) + u'/' + name; }

QString SessionStore::folderName(const QDateTime& date)
{
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd_HHmmss"));
}

SessionMeta SessionStore::create(RecordingKind kind, const QString& locale, const QDateTime& createdAt)
{
    QDir().mkpath(root_);
    const QString base = folderName(createdAt);
    // A plain mkdir fails on any existing entry, so a taken id is never reused,
    // even when another process made the folder a moment ago.
    QString id = base;
    for (int n = 2;; ++n) {
        if (::mkdir(QFile::encodeName(root_ + u'/' + id).constData(), 0777) == 0)
            break;
        if (errno != EEXIST)
            throw SessionStoreError(SessionStoreError::Case::notCreated,
                                    QString::fromLocal8Bit(std::strerror(errno)));
        id = base + u'-' + QString::number(n);
    }

    SessionMeta meta;
    meta.id = id;
    meta.title = SessionMeta::defaultTitle(kind, createdAt);
    meta.kind = kind;
    meta.createdAt = createdAt;
    meta.duration = 0;
    meta.locale = locale;
    meta.state = SessionMeta::State::recording;
    meta.titleIsAutomatic = true;
    save(meta);
    return meta;
}

void SessionStore::save(const SessionMeta& meta) const
{
    const QString path = metaURL(meta.id);
    const Json::Format format{.pretty = true, .keys = Json::Keys::sorted, .slashes = Json::Slashes::escaped};
    try {
        AtomicFile::write(path, Json::write(meta.toJson(), format));
    } catch (const FileError& e) {
        throw SessionStoreError(SessionStoreError::Case::notSaved, e.reason());
    } catch (const Json::EncodingError& e) {
        throw SessionStoreError(SessionStoreError::Case::notSaved, QString::fromUtf8(e.what()));
    }
}

std::optional<SessionMeta> SessionStore::meta(const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    QFile file(metaURL(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return SessionMeta::fromJson(Json::parseObject(file.readAll()));
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

std::vector<SessionMeta> SessionStore::all() const
{
    const QStringList entries =
        QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::vector<SessionMeta> out = metas(entries);
    sortNewestFirst(out);
    return out;
}

QStringList SessionStore::ids() const
{
    QStringList entries =
        QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(), std::greater<>());
    return entries;
}

std::vector<SessionMeta> SessionStore::metas(const QStringList& ids) const
{
    std::vector<SessionMeta> out;
    out.reserve(size_t(ids.size()));
    for (const QString& id : ids)
        if (auto m = meta(id))
            out.push_back(std::move(*m));
    return out;
}

void SessionStore::sortNewestFirst(std::vector<SessionMeta>& records)
{
    // Equal creation times by id, newest (the higher counter) first: the folder listing
    // has no order, and sources numbered from this list must not change between runs.
    std::stable_sort(records.begin(), records.end(), [](const SessionMeta& a, const SessionMeta& b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id > b.id;
    });
}

QStringList SessionStore::files(const QString& id) const
{
    if (!isValidId(id))
        return {};
    return QDir(folder(id)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

void SessionStore::removeFile(const QString& name, const QString& id) const
{
    if (isValidId(id))
        QFile::remove(file(name, id));
}

void SessionStore::trash(const QString& id) const
{
    const QString path = folder(id);
    if (!QFileInfo::exists(path))
        throw SessionStoreError(SessionStoreError::Case::noSuchRecording, id);
    try {
        Trash::moveToTrash(path);
    } catch (const Trash::Error& e) {
        throw SessionStoreError(SessionStoreError::Case::notTrashed, e.reason());
    }
}
