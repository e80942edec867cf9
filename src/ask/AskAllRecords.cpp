#include "ask/AskAllRecords.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "base/AtomicFile.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QDateTime& reference()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// Where the value that starts at `from` ends: the index of the ',' or ']' after
// it at its own depth, or the end of the bytes when it never closes.
qsizetype valueEnd(QByteArrayView bytes, qsizetype from)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && depth > 0)
            --depth;
        else if ((c == ',' || c == ']') && depth == 0)
            return i;
    }
    return bytes.size();
}

std::optional<AskAllEntry> entryIn(QByteArrayView bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return AskAllEntry::fromJson(Json::readObject(QJsonValue(document.object()), u"entry"_s));
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

bool blank(QByteArrayView bytes) { return bytes.trimmed().isEmpty(); }

// The entries of a history array that does not parse as a whole: each element
// read on its own. After one that does not read, reading starts again at each
// following ",{" until an entry reads, so damage inside one entry (a lost quote
// or bracket, bytes that are not UTF-8) loses that entry and no other.
std::vector<AskAllEntry> salvage(QByteArrayView bytes)
{
    std::vector<AskAllEntry> out;
    qsizetype at = bytes.indexOf('[');
    if (at < 0)
        return out;
    ++at;
    while (at < bytes.size()) {
        while (at < bytes.size() && QChar::isSpace(uchar(bytes[at])))
            ++at;
        if (at >= bytes.size())
            break;
        qsizetype end = bytes[at] == ']' ? at : valueEnd(bytes, at);
        std::optional<AskAllEntry> entry;
        if (end > at)
            entry = entryIn(bytes.sliced(at, end - at));
        if (entry) {
            out.push_back(std::move(*entry));
            if (end >= bytes.size() || (bytes[end] == ']' && blank(bytes.sliced(end + 1))))
                break;
            if (bytes[end] == ',') {
                at = end + 1;
                continue;
            }
        } else if (end < bytes.size() && bytes[end] == ']' && blank(bytes.sliced(end + 1)) && blank(bytes.sliced(at, end - at))) {
            break;  // the array's end
        }
        const qsizetype next = bytes.indexOf(",{", at);
        if (next < 0)
            break;
        at = next + 1;
    }
    return out;
}

}  // namespace

Json::Value AskAllEntry::toJson() const
{
    Json::Array sourceList;
    for (const AskSource& s : sources)
        sourceList.push_back(Json::Object{{u"id"_s, s.id}, {u"title"_s, s.title},
                                          {u"date"_s, AskAllStore::referenceSeconds(s.date)}});
    Json::Array hitList;
    for (const AskAllHit& h : hits)
        hitList.push_back(Json::Object{{u"id"_s, h.id}, {u"start"_s, h.start}, {u"text"_s, h.text}});
    Json::Object o{{u"question"_s, question},
                   {u"answer"_s, answer},
                   {u"askedAt"_s, AskAllStore::referenceSeconds(askedAt)},
                   {u"sources"_s, std::move(sourceList)},
                   {u"hits"_s, std::move(hitList)},
                   {u"scope"_s, scope}};
    Json::putIfPresent(o, u"deepRead"_s, deepRead);
    return o;
}

AskAllEntry AskAllEntry::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    AskAllEntry e;
    e.question = r.string(u"question"_s);
    e.answer = r.string(u"answer"_s);
    e.askedAt = AskAllStore::fromReferenceSeconds(r.number(u"askedAt"_s));
    e.sources = r.objects(u"sources"_s, [](const QJsonObject& s) {
        const Json::Reader sr(s);
        return AskSource{sr.string(u"id"_s), sr.string(u"title"_s),
                         AskAllStore::fromReferenceSeconds(sr.number(u"date"_s))};
    });
    e.hits = r.objects(u"hits"_s, [](const QJsonObject& h) {
        const Json::Reader hr(h);
        return AskAllHit{hr.string(u"id"_s), hr.number(u"start"_s), hr.string(u"text"_s)};
    });
    e.scope = r.string(u"scope"_s);
    e.deepRead = r.optionalBool(u"deepRead"_s);
    return e;
}

namespace AskAllStore {

QString url(const QString& dataRoot) { return QDir(dataRoot).filePath(u"ask-all.json"_s); }

double referenceSeconds(const QDateTime& date)
{
    return double(reference().msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    return reference().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

std::vector<AskAllEntry> load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    std::vector<AskAllEntry> entries;
    bool damaged = false;
    const QJsonDocument document = Json::document(bytes);
    if (!document.isArray()) {
        damaged = !bytes.trimmed().isEmpty();
        if (bytes.trimmed().startsWith('['))
            entries = salvage(bytes);
    } else {
        for (const QJsonValue& value : document.array()) {
            try {
                entries.push_back(AskAllEntry::fromJson(Json::readObject(value, u"entry"_s)));
            } catch (const Json::DecodeError&) {
                damaged = true;
            }
        }
    }
    if (damaged) {
        // The next save rewrites the file from what could be read: keep the original first.
        const QString aside = path + u".unreadable-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
        if (!QFile::exists(aside))
            QFile::copy(path, aside);
    }
    return entries;
}

QByteArray encoded(const std::vector<AskAllEntry>& entries)
{
    Json::Array list;
    for (const AskAllEntry& e : entries)
        list.push_back(e.toJson());
    return Json::write(list);
}

void save(const std::vector<AskAllEntry>& entries, const QString& path)
{
    QByteArray bytes;
    try {
        bytes = encoded(entries);
    } catch (const Json::EncodingError&) {
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        AtomicFile::write(path, bytes);
    } catch (...) {
        // A failed write leaves the earlier file; the history stays in memory.
    }
}

QFuture<void> saveInBackground(std::vector<AskAllEntry> entries, QString path)
{
    // One thread: the saves cannot overtake one another; the pool's end, with the
    // program's, waits for the last.
    static QThreadPool writer;
    writer.setMaxThreadCount(1);
    return QtConcurrent::run(&writer, [entries = std::move(entries), path = std::move(path)] { save(entries, path); });
}

}  // namespace AskAllStore
