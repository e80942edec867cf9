#include "aitools/AIReadCoding.h"

#include "base/Json.h"
#include "base/JsonReader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace AIReadCoding {

namespace {

const Json::Format format{false, Json::Keys::sorted, Json::Slashes::plain};

Json::Value moment(const AIReadMoment& m)
{
    Json::Object o;
    Json::put(o, u"time"_s, m.time);
    Json::put(o, u"text"_s, m.text);
    return o;
}

Json::Value moments(const std::vector<AIReadMoment>& list)
{
    Json::Array a;
    a.reserve(list.size());
    for (const AIReadMoment& m : list)
        a.push_back(moment(m));
    return a;
}

AIReadMoment decodeMoment(const QJsonObject& object)
{
    const Json::Reader r(object);
    return {r.number(u"time"_s), r.string(u"text"_s)};
}

// Both files carry UTC with the letter Z only; a date with an offset is not of this form.
QDateTime utcDate(const Json::Reader& r, const QString& key)
{
    const QDateTime date = r.date(key);
    if (!r.string(key).endsWith(u'Z'))
        throw Json::DecodeError(key, u"not a date in UTC"_s);
    return date;
}

AIReadParagraph decodeParagraph(const QJsonObject& object)
{
    const Json::Reader r(object);
    AIReadParagraph p;
    p.start = r.number(u"start"_s);
    p.end = r.number(u"end"_s);
    p.speaker = r.optionalString(u"speaker"_s);
    p.text = r.string(u"text"_s);
    return p;
}

}  // namespace

QByteArray encode(const AIReadFile& file)
{
    Json::Object o;
    Json::put(o, u"version"_s, file.version);
    Json::put(o, u"id"_s, file.id);
    Json::put(o, u"title"_s, file.title);
    Json::put(o, u"kind"_s, file.kind);
    Json::put(o, u"createdAt"_s, Json::isoDate(file.createdAt));
    Json::put(o, u"duration"_s, file.duration);
    Json::putIfPresent(o, u"series"_s, file.series);
    Json::put(o, u"language"_s, file.language);
    Json::Array speakers;
    for (const QString& name : file.speakers)
        speakers.emplace_back(name);
    Json::put(o, u"speakers"_s, std::move(speakers));
    Json::Array paragraphs;
    paragraphs.reserve(file.paragraphs.size());
    for (const AIReadParagraph& p : file.paragraphs) {
        Json::Object po;
        Json::put(po, u"start"_s, p.start);
        Json::put(po, u"end"_s, p.end);
        Json::putIfPresent(po, u"speaker"_s, p.speaker);
        Json::put(po, u"text"_s, p.text);
        paragraphs.emplace_back(std::move(po));
    }
    Json::put(o, u"paragraphs"_s, std::move(paragraphs));
    Json::putIfPresent(o, u"notes"_s, file.notes);
    Json::put(o, u"marks"_s, moments(file.marks));
    Json::put(o, u"slides"_s, moments(file.slides));
    Json::put(o, u"source"_s, file.source);
    return Json::write(o, format);
}

QByteArray encode(const AIReadyMarker& marker)
{
    Json::Object o;
    Json::put(o, u"version"_s, marker.version);
    Json::put(o, u"updatedAt"_s, Json::isoDate(marker.updatedAt));
    return Json::write(o, format);
}

AIReadFile decodeFile(const QByteArray& bytes)
{
    const Json::Reader r(Json::parseObject(bytes));
    AIReadFile f;
    f.version = r.integer(u"version"_s);
    f.id = r.string(u"id"_s);
    f.title = r.string(u"title"_s);
    f.kind = r.string(u"kind"_s);
    f.createdAt = utcDate(r, u"createdAt"_s);
    f.duration = r.number(u"duration"_s);
    f.series = r.optionalString(u"series"_s);
    f.language = r.string(u"language"_s);
    for (const QJsonValue& name : r.array(u"speakers"_s))
        f.speakers.append(Json::readString(name, u"speakers"_s));
    f.paragraphs = r.objects(u"paragraphs"_s, decodeParagraph);
    f.notes = r.optionalString(u"notes"_s);
    f.marks = r.objects(u"marks"_s, decodeMoment);
    f.slides = r.objects(u"slides"_s, decodeMoment);
    f.source = r.string(u"source"_s);
    return f;
}

AIReadyMarker decodeMarker(const QByteArray& bytes)
{
    const Json::Reader r(Json::parseObject(bytes));
    AIReadyMarker m;
    m.version = r.integer(u"version"_s);
    m.updatedAt = utcDate(r, u"updatedAt"_s);
    return m;
}

}  // namespace AIReadCoding
