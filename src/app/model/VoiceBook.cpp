/*
 * Loads the voice book from its JSON file. load() parses the array and passes each object to
 * decode(), which throws Json::DecodeError on a bad field. The exception is caught outside the
 * loop, so the profiles read before the bad one are dropped with it and a caller sees the whole
 * book or nothing.
 */
#include "app/model/VoiceBook.h"

#include "base/JsonReader.h"
#include "core/AppPaths.h"

#include <QFile>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace VoiceBook {

namespace {

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

VoiceProfile decode(const QJsonObject& o)
{
    const Json::Reader r(o);
    VoiceProfile profile;
    profile.id = QUuid::fromString(r.string(u"id"_s));
    // QUuid::fromString() reports malformed text by a null id and does not throw, so the failure
    // is turned into a decode error here.
    if (profile.id.isNull())
        throw Json::DecodeError(u"id"_s, u"not a UUID"_s);
    profile.name = r.string(u"name"_s);
    for (const QJsonValue& v : r.array(u"voice"_s))
        profile.voice.push_back(float(Json::readNumber(v, u"voice"_s)));
    profile.samples = r.integer(u"samples"_s);
    const double seconds = r.number(u"updated"_s);
    // Rounded to whole milliseconds: 1.5 gives 2001-01-01 00:00:01.500 UTC.
    profile.updated = referenceDate().addMSecs(qint64(std::llround(seconds * 1000)));
    return profile;
}

}  // namespace

QString fileURL() { return fileURL(AppPaths::root()); }

QString fileURL(const QString& dataRoot) { return dataRoot + u"/voices.json"_s; }

std::vector<VoiceProfile> load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        std::vector<VoiceProfile> book;
        for (const QJsonValue& v : Json::parseArray(file.readAll()))
            book.push_back(decode(Json::readObject(v, u"profile"_s)));
        return book;
    } catch (const Json::DecodeError&) {
        return {};
    }
}

}  // namespace VoiceBook
