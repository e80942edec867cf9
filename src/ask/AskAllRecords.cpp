#include "ask/AskAllRecords.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QDateTime& reference()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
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

}  // namespace AskAllStore
