#include "exchange/ShareRecord.h"

#include "base/AtomicFile.h"
#include "base/Json.h"
#include "base/JsonReader.h"

#include <QCryptographicHash>
#include <QFile>

namespace ShareFile {

QByteArray encode(const ShareRecord& record)
{
    Json::Object o;
    Json::put(o, QStringLiteral("id"), record.id);
    Json::put(o, QStringLiteral("url"), record.url);
    Json::put(o, QStringLiteral("token"), record.token);
    Json::put(o, QStringLiteral("digest"), record.digest);
    Json::put(o, QStringLiteral("views"), record.views);
    Json::put(o, QStringLiteral("sharedAt"), Json::isoDate(record.sharedAt));
    return Json::write(o, {.pretty = true, .keys = Json::Keys::sorted, .slashes = Json::Slashes::plain});
}

std::optional<ShareRecord> decode(const QByteArray& bytes)
{
    try {
        const Json::Reader r(Json::parseObject(bytes));
        ShareRecord record;
        record.id = r.string(QStringLiteral("id"));
        record.url = r.string(QStringLiteral("url"));
        record.token = r.string(QStringLiteral("token"));
        record.digest = r.string(QStringLiteral("digest"));
        record.views = r.integer(QStringLiteral("views"));
        record.sharedAt = r.date(QStringLiteral("sharedAt"));
        return record;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

std::optional<ShareRecord> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

void write(const QString& path, const ShareRecord& record)
{
    // The temporary file is made 0600 and renamed over the old one, so the token is never wider.
    AtomicFile::write(path, encode(record), 0600);
}

}  // namespace ShareFile

QString pageDigest(const QString& html)
{
    return QString::fromLatin1(QCryptographicHash::hash(html.toUtf8(), QCryptographicHash::Sha256).toHex());
}
