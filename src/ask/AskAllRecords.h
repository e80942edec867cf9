#pragma once

#include "ask/AskIndex.h"
#include "base/Json.h"
#include "library/AskEntry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The values a question over all recordings passes around, and ask-all.json,
// which keeps every such question with its answer across launches.

// A recording cited by an answer.
struct AskSource {
    QString id;
    QString title;  // when the answer was made
    QDateTime date; // the recording's creation time
    bool operator==(const AskSource&) const = default;
};

// The lines of one run of consecutive passages of one recording, in time order.
struct AskExcerpt {
    QString recording;
    std::vector<AskLine> lines;
    bool operator==(const AskExcerpt&) const = default;
};

// A passage found for a question, shown under the answer.
struct AskAllHit {
    QString id;
    double start = 0;
    QString text;
    bool operator==(const AskAllHit&) const = default;
};

// One entry of the ask-all history; its identity is askedAt.
struct AskAllEntry {
    QString question;
    QString answer;  // citations already links
    QDateTime askedAt;
    std::vector<AskSource> sources;
    std::vector<AskAllHit> hits;
    QString scope;  // the scope label
    std::optional<bool> deepRead;

    bool operator==(const AskAllEntry&) const = default;
    AskEntry asAskEntry() const { return {question, answer, askedAt}; }

    Json::Value toJson() const;
    static AskAllEntry fromJson(const QJsonObject& o);  // every key but "deepRead" required; throws Json::DecodeError
};

// The search plan the model makes of a question.
struct AskUnderstanding {
    QString question;  // standing on its own, or as asked
    QStringList terms; // Chinese ones first, then English ones
    std::optional<QDateTime> from;  // local midnight, inclusive
    std::optional<QDateTime> to;    // local midnight after the last day, exclusive
    std::optional<QString> series;
    bool overview = false;
    bool operator==(const AskUnderstanding&) const = default;
};

// ask-all.json at the data root: one compact JSON array, oldest entry first, dates
// as seconds since 2001-01-01 00:00:00 UTC.
namespace AskAllStore {

QString url(const QString& dataRoot);
double referenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

// Entry by entry: an unreadable entry is left out instead of costing the others.
// When anything could not be read, the file as it was is kept beside it as
// "ask-all.json.unreadable-<yyyyMMdd-HHmmss>" before the next save replaces it.
std::vector<AskAllEntry> load(const QString& path);
// Atomic; creates the folder; every failure is dropped.
void save(const std::vector<AskAllEntry>& entries, const QString& path);
// The same on a thread of its own, the saves in the order asked (so the last one
// stays): a history of a thousand answers takes a tenth of a second to encode and
// write. The future ends when this one is on disk.
QFuture<void> saveInBackground(std::vector<AskAllEntry> entries, QString path);
QByteArray encoded(const std::vector<AskAllEntry>& entries);  // throws Json::EncodingError

}  // namespace AskAllStore
