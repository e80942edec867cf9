#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/FileNames.h"
#include "core/AppLog.h"
#include "library/ReportPage.h"
#include "library/SessionStore.h"
#include "library/VideoFiles.h"
#include "platform/desktop/Trash.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QStringList sortedNames(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Anything at the path, a dangling symbolic link too.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QStringList SessionStore::reportPages(const QString& id) const
{
    QStringList out;
    for (const QString& name : sortedNames(files(id)))
        if (ReportPage::isReportPage(file(name, id)))
            out.append(name);
    return out;
}

std::optional<QString> SessionStore::reportPageURL(const QString& id) const
{
    const QStringList pages = reportPages(id);
    if (pages.isEmpty())
        return std::nullopt;
    return file(pages.first(), id);
}

QString SessionStore::writeReportPage(const QString& id, const QString& html, const QString& base) const
{
    const QString name = FileNames::fitted(base, u".html"_s);
    const QString path = file(name, id);
    // The base comes from a title; it must not lead the page out of the folder.
    if (base.isEmpty() || base.contains(u'/') || base.contains(QChar(0)) || base.startsWith(u'.'))
        throw FileError(path, u"not a plain file name"_s);
    AtomicFile::write(path, html.toUtf8());
    for (const QString& page : reportPages(id))
        if (page != name)
            removeFile(page, id);
    return path;
}

std::optional<QString> SessionStore::importedVideoURL(const QString& id) const
{
    for (const QString& name : sortedNames(files(id)))
        if (VideoFiles::isImportedVideo(name))
            return file(name, id);
    return std::nullopt;
}

std::optional<QString> SessionStore::videoURL(const QString& id) const
{
    if (auto imported = importedVideoURL(id))
        return imported;
    if (!isValidId(id) || !QFileInfo::exists(screenURL(id)))
        return std::nullopt;
    return screenURL(id);
}

QString SessionStore::newVideoURL(const SessionMeta& meta) const
{
    return file(FileNames::fitted(meta.exportBaseName(), u".mp4"_s), meta.id);
}

QStringList SessionStore::subtitleFiles(const SessionMeta& meta) const
{
    QStringList out;
    for (const QString& name : files(meta.id))
        if (VideoFiles::isSubtitleFile(name, meta))
            out.append(name);
    return out;
}

void SessionStore::renameVideo(const SessionMeta& meta, const std::optional<QString>& subtitles) const
{
    const QString base = meta.exportBaseName();
    const QString& id = meta.id;

    if (const auto video = importedVideoURL(id)) {
        const QString target = newVideoURL(meta);
        // A file already under the new name keeps it; the video then keeps its old one.
        if (*video != target && !present(target)) {
            QFile file(*video);
            if (!file.rename(target))
                AppLog::error(u"rename video: "_s + file.errorString());
        }
    }

    const QString subtitleName = FileNames::fitted(base, u".srt"_s);
    for (const QString& name : subtitleFiles(meta))
        if (name != subtitleName)
            removeFile(name, id);

    if (!videoURL(id) || !subtitles) {
        removeFile(subtitleName, id);
        return;
    }
    const QString path = file(subtitleName, id);
    const QByteArray bytes = subtitles->toUtf8();
    if (contents(path) == bytes && present(path))
        return;
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError& e) {
        AppLog::error(u"subtitles beside the video: "_s + e.reason());
    }
}

void SessionStore::trashVideo(const QString& id) const
{
    QStringList candidates;
    if (const auto video = importedVideoURL(id))
        candidates.append(*video);
    candidates.append(screenURL(id));
    if (const auto record = meta(id))
        for (const QString& name : subtitleFiles(*record))
            candidates.append(file(name, id));

    for (const QString& path : candidates) {
        if (!present(path))
            continue;
        try {
            Trash::moveToTrash(path);
        } catch (const Trash::Error& e) {
            throw SessionStoreError(SessionStoreError::Case::notTrashed, e.reason());
        }
    }
}
