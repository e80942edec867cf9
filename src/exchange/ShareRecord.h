#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One shared page of one recording, kept in the recording folder's share.json
// while the recording is shared. The token is the page's management credential.
struct ShareRecord {
    QString id;
    QString url;
    QString token;
    QString digest;  // SHA-256 of the page HTML last uploaded, lowercase hex
    qint64 views = 0;
    QDateTime sharedAt;

    bool operator==(const ShareRecord&) const = default;
};

namespace ShareFile {

// Pretty-printed, keys sorted, owner-only: it holds the token.
QByteArray encode(const ShareRecord& record);
// None for anything but an object with all six keys of the right types.
std::optional<ShareRecord> decode(const QByteArray& bytes);

// None when the file is missing or not a record.
std::optional<ShareRecord> read(const QString& path);
// Throws FileError. The file is created owner-only and kept so when replaced.
void write(const QString& path, const ShareRecord& record);

}  // namespace ShareFile

// SHA-256 of the UTF-8 bytes, 64 lowercase hex digits.
QString pageDigest(const QString& html);
