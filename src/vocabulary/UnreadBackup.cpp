/*
 * Compares and copies raw bytes, so content that is not valid UTF-8 is kept unchanged; a file that
 * cannot be opened leaves nothing to copy.
 */
#include "vocabulary/UnreadBackup.h"

#include "base/AtomicFile.h"

#include <QDateTime>
#include <QFile>

using namespace Qt::StringLiterals;

namespace UnreadBackup {

namespace {

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

}  // namespace

void keep(const QString& path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return;
    QString target = path + u".unread"_s;
    // The earlier copy stays as it is, since it may hold words the current file no longer has.
    if (const auto kept = readAll(target)) {
        if (*kept == *bytes)
            return;
        target += u'-' + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
        // `bytes` holds a value here, so a missing target compares unequal and the copy goes
        // ahead.
        if (readAll(target) == bytes)
            return;
    }
    try {
        AtomicFile::write(target, *bytes);
    } catch (const std::exception&) {
        // The original file is still in place until the next save.
    }
}

}  // namespace UnreadBackup
