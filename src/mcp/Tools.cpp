#include "mcp/Tools.h"

#include "mcp/AIReadLink.h"
#include "mcp/SafeTime.h"
#include "mcp/TextRules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

const QString Tools::instructions = QStringLiteral(
    "Orlatch records talks, classes, meetings and videos on this computer and transcribes them. These tools read the "
    "user's recordings. Search first, then read the parts you need. When you answer, name the recording and write "
    "every time as a Markdown link to that moment, like [12:34](http://127.0.0.1:47823/open?r=ID&t=754): copy the "
    "links the tools give, or build one from the template they show (t is in seconds). Clicking it plays that "
    "moment in Orlatch, so never leave a time as plain text. Search terms match words literally: if a search finds "
    "little, try other words, synonyms, and the language the recording was made in (many users record in Chinese "
    "and English). The links may not open from a chat app's built-in browser; when the user wants to play or jump "
    "to a moment, call open_in_orlatch instead.");

namespace {

struct Parameter {
    QString name;
    QString type;
    QString description;
};

Json::Value tool(const QString& name, const QString& title, const QString& description,
                 const std::vector<Parameter>& parameters, const QStringList& required, bool readOnly)
{
    Json::Object properties;
    for (const Parameter& p : parameters) {
        Json::Object property;
        Json::put(property, u"type"_s, p.type);
        if (p.type == u"array"_s) {
            Json::Object items;
            Json::put(items, u"type"_s, u"string"_s);
            Json::put(property, u"items"_s, std::move(items));
        }
        Json::put(property, u"description"_s, p.description);
        Json::put(properties, p.name, std::move(property));
    }
    Json::Object schema;
    Json::put(schema, u"type"_s, u"object"_s);
    Json::put(schema, u"properties"_s, std::move(properties));
    if (!required.isEmpty()) {
        Json::Array names;
        for (const QString& r : required)
            names.emplace_back(r);
        Json::put(schema, u"required"_s, std::move(names));
    }
    Json::Object annotations;
    Json::put(annotations, u"readOnlyHint"_s, readOnly);
    Json::put(annotations, u"destructiveHint"_s, false);
    Json::put(annotations, u"idempotentHint"_s, true);
    Json::put(annotations, u"openWorldHint"_s, false);

    Json::Object o;
    Json::put(o, u"name"_s, name);
    Json::put(o, u"title"_s, title);
    Json::put(o, u"description"_s, description);
    Json::put(o, u"inputSchema"_s, std::move(schema));
    Json::put(o, u"annotations"_s, std::move(annotations));
    return o;
}

const QString timeHelp = u"A time in the recording: seconds, or m:ss / h:mm:ss."_s;

}  // namespace

Tools::Tools(std::shared_ptr<Library> lib, std::function<QDateTime()> clock, QTimeZone zone)
    : library(std::move(lib)), now(std::move(clock)), timeZone(std::move(zone)),
      links([] { return LinkBuilder(&AIReadLink::web); }), openURL([](const QString&) { return false; }), link(&AIReadLink::web),
      index(std::make_shared<LibraryIndex>(library->root()))
{
}

Json::Value Tools::list()
{
    Json::Array tools;
    tools.push_back(tool(
        u"list_recordings"_s, u"List recordings"_s,
        u"List the user's Orlatch recordings, newest first, with id, title, date, length, series and whether AI "
        "notes exist. Use the id with the other tools. Also tells today's date."_s,
        {{u"from"_s, u"string"_s, u"Earliest date. Date, YYYY-MM-DD, in the user's time zone, inclusive."_s},
         {u"to"_s, u"string"_s, u"Latest date. Date, YYYY-MM-DD, in the user's time zone, inclusive."_s},
         {u"title"_s, u"string"_s, u"Only recordings whose title contains this."_s},
         {u"series"_s, u"string"_s, u"Only recordings in this series (a course or talk series)."_s},
         {u"limit"_s, u"integer"_s, u"How many to return, default 30, at most 200."_s},
         {u"offset"_s, u"integer"_s, u"Skip this many (for the next page)."_s}},
        {}, true));
    tools.push_back(tool(
        u"search_recordings"_s, u"Search recordings"_s,
        u"Find where something was said, across all recordings or some of them. Returns the best-matching passages "
        "(about a minute each) with the recording, the time and a link to play it."_s,
        {{u"query"_s, u"string"_s,
          u"Words to look for. Matching is literal; try synonyms and the recording's language if results are thin."_s},
         {u"from"_s, u"string"_s,
          u"Only recordings on or after this date. Date, YYYY-MM-DD, in the user's time zone, inclusive."_s},
         {u"to"_s, u"string"_s,
          u"Only recordings on or before this date. Date, YYYY-MM-DD, in the user's time zone, inclusive."_s},
         {u"ids"_s, u"array"_s, u"Only these recordings."_s},
         {u"limit"_s, u"integer"_s, u"How many passages, default 8, at most 20."_s}},
        {u"query"_s}, true));
    tools.push_back(tool(u"get_transcript"_s, u"Read a transcript"_s,
                         u"Read a recording's transcript with times and speaker names. Long recordings come in "
                         "pages; the reply says where the next page starts."_s,
                         {{u"id"_s, u"string"_s, u"Recording id from list_recordings or search_recordings."_s},
                          {u"from"_s, u"string"_s, u"Start here. "_s + timeHelp},
                          {u"to"_s, u"string"_s, u"Stop here. "_s + timeHelp}},
                         {u"id"_s}, true));
    tools.push_back(tool(u"open_in_orlatch"_s, u"Open in Orlatch"_s,
                         u"Open a recording in the Orlatch app on this computer and play it from a moment. Use when the "
                         "user asks to play, hear, watch or jump to a part. Changes nothing."_s,
                         {{u"id"_s, u"string"_s, u"Recording id."_s},
                          {u"at"_s, u"string"_s, u"Where to start. "_s + timeHelp}},
                         {u"id"_s}, false));
    tools.push_back(tool(u"get_notes"_s, u"Read notes"_s,
                         u"Read a recording's AI notes (summary), the marks the user made while listening, and the "
                         "words read off its slides."_s,
                         {{u"id"_s, u"string"_s, u"Recording id."_s}}, {u"id"_s}, true));
    return tools;
}

Tools::Reply Tools::call(const QString& name, const QJsonObject& arguments) const
{
    Tools copy = *this;
    copy.link = links();
    if (!library->readyMarker()) {
        return {u"Orlatch hasn't prepared the recordings for AI tools yet. Ask the user to open Orlatch (version "
                "0.20 or later) once, then try again."_s,
                true};
    }
    if (name == u"list_recordings"_s)
        return copy.listRecordings(arguments);
    if (name == u"search_recordings"_s)
        return copy.searchRecordings(arguments);
    if (name == u"get_transcript"_s)
        return copy.getTranscript(arguments);
    if (name == u"get_notes"_s)
        return copy.getNotes(arguments);
    if (name == u"open_in_orlatch"_s)
        return copy.openInApp(arguments);
    return {u"Unknown tool: "_s + name, true};
}

std::optional<int> Tools::intArgument(const QJsonValue& value)
{
    std::optional<double> number;
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isString())
        number = TextRules::decimal(value.toString());
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    if (*number <= 0)
        return 0;
    if (*number > 10000)
        return 10000;
    return int(std::trunc(*number));
}

std::optional<double> Tools::timeArgument(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return double(SafeTime::seconds(d));
    }
    if (!value.isString())
        return std::nullopt;
    const QString text = TextRules::trimmedWhiteSpace(value.toString());
    if (text.isEmpty())
        return std::nullopt;
    const QStringList fields = text.split(u':');
    if (fields.size() > 3)
        return std::nullopt;
    double total = 0;
    for (const QString& field : fields) {
        const auto part = TextRules::decimal(field);
        if (!part || !std::isfinite(*part) || *part < 0)
            return std::nullopt;
        total = total * 60 + *part;
    }
    if (!std::isfinite(total))
        return std::nullopt;
    return double(SafeTime::seconds(total));
}

std::optional<QDate> Tools::dayArgument(const QJsonObject& arguments, const QString& key) const
{
    const QJsonValue value = arguments.value(key);
    if (!value.isString())
        return std::nullopt;
    const QString text = TextRules::trimmedWhiteSpace(value.toString()).left(10);
    const QDate day = QDate::fromString(text, u"yyyy-MM-dd"_s);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

Tools::DateRange Tools::dateRange(const QJsonObject& arguments) const
{
    DateRange range;
    if (const auto from = dayArgument(arguments, u"from"_s))
        range.first = from->startOfDay(timeZone);
    if (const auto to = dayArgument(arguments, u"to"_s))
        range.second = to->addDays(1).startOfDay(timeZone);
    return range;
}

bool Tools::inside(const DateRange& range, const QDateTime& date)
{
    return (!range.first || date >= *range.first) && (!range.second || date < *range.second);
}

const std::vector<LibraryIndex::Recording>& Tools::recordings() const
{
    const std::vector<Library::Listed>& listing = library->watchedList();  // before its number is read
    return index->recordings(listing, library->listings());
}

std::optional<AIReadFile> Tools::recordingArgument(const QJsonObject& arguments) const
{
    const QJsonValue id = arguments.value(u"id"_s);
    if (!id.isString())
        return std::nullopt;
    // A stored part that fails its check is read again from the library by the next listing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::vector<LibraryIndex::Recording>& all = recordings();
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.id == id.toString(); });
        if (found == all.end())
            return std::nullopt;
        if (std::optional<AIReadFile> file = index->file(*found))
            return file;
    }
    return std::nullopt;
}

Tools::Reply Tools::noSuchRecording()
{
    return {u"No recording with that id. Use list_recordings or search_recordings to find one."_s, true};
}

namespace {

QString megabytes(qint64 bytes) { return QString::number((bytes + 999'999) / 1'000'000) + u" MB"_s; }

}  // namespace

Tools::Reply Tools::notFound(const QJsonObject& arguments) const
{
    const QJsonValue id = arguments.value(u"id"_s);
    for (const Library::Listed& entry : library->watchedList())
        if (id.isString() && entry.name == id.toString() && entry.stamp.size > Library::largestFile)
            return {u"The ai-read.json of "_s + entry.name + u" ("_s + megabytes(entry.stamp.size)
                        + u") is larger than the "_s + megabytes(Library::largestFile)
                        + u" the tool server reads."_s,
                    true};
    return noSuchRecording();
}

std::optional<QString> Tools::leftOutLine() const
{
    QStringList names;
    for (const Library::Listed& entry : library->watchedList())
        if (entry.stamp.size > Library::largestFile)
            names.append(entry.name + u" ("_s + megabytes(entry.stamp.size) + u')');
    if (names.isEmpty())
        return std::nullopt;
    return u"Left out: the ai-read.json of "_s + names.join(u", "_s) + (names.size() == 1 ? u" is"_s : u" are"_s)
           + u" larger than the "_s + megabytes(Library::largestFile) + u" the tool server reads."_s;
}

QString Tools::todayLine() const
{
    return u"Today is "_s + QLocale::c().toString(now().toTimeZone(timeZone), u"yyyy-MM-dd (dddd)"_s)
           + u", time zone "_s + QString::fromUtf8(timeZone.id()) + u"."_s;
}

QString Tools::dateText(const QDateTime& date) const
{
    return QLocale::c().toString(date.toTimeZone(timeZone), u"yyyy-MM-dd ddd HH:mm"_s);
}

QString Tools::lengthText(double seconds)
{
    const std::int64_t s = SafeTime::seconds(seconds + 30);
    if (s < 3600)
        return QString::number(s / 60) + u" min"_s;
    return QString::number(s / 3600) + u"h "_s + QString::number((s / 60) % 60).rightJustified(2, u'0') + u"m"_s;
}

QString Tools::clock(double seconds)
{
    const std::int64_t s = SafeTime::seconds(seconds);
    const auto two = [](std::int64_t n) { return QString::number(n).rightJustified(2, u'0'); };
    if (s < 3600)
        return QString::number(s / 60) + u':' + two(s % 60);
    return QString::number(s / 3600) + u':' + two((s % 3600) / 60) + u':' + two(s % 60);
}
