/*
 * Converts the parts of a report's body to and from JSON and normalises the blocks of a chapter.
 * Both directions follow the same nesting: a chapter hands its blocks to ReportFields::records,
 * and a block does the same with its cards, parts, inputs and entries. Readers pull fields out by
 * key, so a key string must match in toJson and fromJson. Block kinds travel as text through
 * kindText and kindFromText. tidy is separate from the JSON path: it rewrites older kinds, limits
 * callouts and quotes, and settles callout tags through matchTag.
 */
#include "report/ReportChapter.h"

#include "base/JsonReader.h"
#include "report/ReportFields.h"
#include "library/TranscriptSegment.h"

using namespace Qt::StringLiterals;

Json::Value ReportCard::toJson() const
{
    return Json::Object{{u"title"_s, title}, {u"text"_s, text}, {u"items"_s, ReportFields::texts(items)}};
}

ReportCard ReportCard::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    // Filled by position, so the calls must follow the struct's declaration order; title and text
    // are both strings, and swapping them would still compile.
    return {r.string(u"title"_s), r.string(u"text"_s), ReportFields::texts(r, u"items"_s)};
}

Json::Value ReportPart::toJson() const { return Json::Object{{u"label"_s, label}, {u"percent"_s, percent}}; }

ReportPart ReportPart::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"label"_s), r.number(u"percent"_s)};
}

Json::Value ReportInput::toJson() const
{
    return Json::Object{{u"label"_s, label}, {u"stage"_s, stage}, {u"value"_s, value}, {u"min"_s, min},
                        {u"max"_s, max},     {u"step"_s, step},   {u"percent"_s, percent}};
}

ReportInput ReportInput::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    // value, min, max and step are neighbouring doubles, so a changed order here or in the struct
    // would compile and mix them up silently.
    return {r.string(u"label"_s), r.string(u"stage"_s), r.number(u"value"_s), r.number(u"min"_s),
            r.number(u"max"_s),   r.number(u"step"_s),  r.boolean(u"percent"_s)};
}

Json::Value ReportEntry::toJson() const
{
    // Built as a named object because time is added only when set; a missing key keeps "no time"
    // apart from time 0, the start of the recording.
    Json::Object o{{u"label"_s, label}, {u"text"_s, text}, {u"tag"_s, tag}};
    Json::putIfPresent(o, u"time"_s, time);
    return o;
}

ReportEntry ReportEntry::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"label"_s), r.string(u"text"_s), r.string(u"tag"_s), r.optionalNumber(u"time"_s)};
}

Json::Value ReportBlock::toJson() const
{
    Json::Object o;
    Json::put(o, u"kind"_s, kindText(kind));
    Json::put(o, u"title"_s, title);
    Json::put(o, u"text"_s, text);
    Json::putIfPresent(o, u"time"_s, time);
    Json::put(o, u"items"_s, ReportFields::texts(items));
    Json::put(o, u"cards"_s, ReportFields::records(cards));
    Json::put(o, u"header"_s, ReportFields::texts(header));
    Json::Array rowList;
    for (const QStringList& row : rows)
        rowList.push_back(ReportFields::texts(row));
    Json::put(o, u"rows"_s, std::move(rowList));
    Json::put(o, u"parts"_s, ReportFields::records(parts));
    Json::put(o, u"inputs"_s, ReportFields::records(inputs));
    Json::put(o, u"resultLabel"_s, resultLabel);
    Json::put(o, u"unit"_s, unit);
    // Unset and empty entries are different values, also for operator==, so unset writes no key
    // while an empty list still writes one.
    if (entries)
        Json::put(o, u"entries"_s, ReportFields::records(*entries));
    Json::putIfPresent(o, u"tag"_s, tag);
    return o;
}

ReportBlock ReportBlock::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    ReportBlock b;
    const QString kind = r.string(u"kind"_s);
    const auto parsed = kindFromText(kind);
    // Checked before the other fields are read, and the error carries the offending text. Falling
    // back to the member's default, points, would hide the bad value.
    if (!parsed)
        throw Json::DecodeError(u"kind"_s, u"unknown block kind "_s + kind);
    b.kind = *parsed;
    b.title = r.string(u"title"_s);
    b.text = r.string(u"text"_s);
    b.time = r.optionalNumber(u"time"_s);
    b.items = ReportFields::texts(r, u"items"_s);
    b.cards = ReportFields::records<ReportCard>(r, u"cards"_s);
    b.header = ReportFields::texts(r, u"header"_s);
    for (const QJsonValue& row : r.array(u"rows"_s))
        b.rows.push_back(ReportFields::readTexts(Json::readArray(row, u"rows"_s), u"rows"_s));
    b.parts = ReportFields::records<ReportPart>(r, u"parts"_s);
    b.inputs = ReportFields::records<ReportInput>(r, u"inputs"_s);
    b.resultLabel = r.string(u"resultLabel"_s);
    b.unit = r.string(u"unit"_s);
    b.entries = ReportFields::optionalRecords<ReportEntry>(r, u"entries"_s);
    b.tag = r.optionalString(u"tag"_s);
    return b;
}

QString ReportBlock::kindText(Kind kind)
{
    // Without a default label, a compiler that checks enum switches can point out a new kind that
    // has no case. A new kind must also go into allKinds, or kindFromText never finds it. These
    // texts are the stored form: after renaming one, reports written with the old text no longer
    // decode.
    switch (kind) {
    case Kind::points: return u"points"_s;
    case Kind::steps: return u"steps"_s;
    case Kind::compare: return u"compare"_s;
    case Kind::table: return u"table"_s;
    case Kind::quote: return u"quote"_s;
    case Kind::insight: return u"insight"_s;
    case Kind::warning: return u"warning"_s;
    case Kind::ratio: return u"ratio"_s;
    case Kind::calculator: return u"calculator"_s;
    case Kind::methods: return u"methods"_s;
    case Kind::flow: return u"flow"_s;
    case Kind::timeline: return u"timeline"_s;
    case Kind::callout: return u"callout"_s;
    }
    return {};
}

// Searches through kindText, so both directions share one table and cannot disagree.
std::optional<ReportBlock::Kind> ReportBlock::kindFromText(const QString& text)
{
    for (const Kind kind : allKinds)
        if (kindText(kind) == text)
            return kind;
    return std::nullopt;
}

// The order counts, since matchTag returns the first tag that fits. defaultCalloutTag has to stay
// one of these, because tidy uses it without a check.
QStringList ReportBlock::calloutTags(bool english)
{
    if (english)
        return {u"Case"_s, u"Key point"_s, u"Heads-up"_s, u"Reflection"_s, u"Opinion"_s, u"Worked"_s, u"Didn't work"_s};
    return {u"案例"_s, u"重点"_s, u"提醒"_s, u"反思"_s, u"观点"_s, u"实验成功"_s, u"实验失败"_s};
}

QString ReportBlock::defaultCalloutTag(bool english) { return english ? u"Key point"_s : u"重点"_s; }

// Works on copies and keeps the order. For example insight, callout, warning, quote, quote, points
// becomes callout, callout, quote, points: the warning is the third callout and the second quote
// is one too many.
std::vector<ReportBlock> ReportBlock::tidy(const std::vector<ReportBlock>& blocks, bool english)
{
    const QStringList tags = calloutTags(english);
    int callouts = 0;
    int quotes = 0;
    std::vector<ReportBlock> kept;
    kept.reserve(blocks.size());
    for (ReportBlock block : blocks) {
        // Earlier reports had insight and warning blocks whose title was their label.
        if (block.kind == Kind::insight || block.kind == Kind::warning) {
            // The title replaces any tag already there and is then matched like other tags, so a
            // title that names no fixed tag ends as the default one.
            block.tag = block.title;
            block.title.clear();
            block.kind = Kind::callout;
        }
        // A separate if rather than an else, so that blocks converted just above are counted and
        // tagged here too.
        if (block.kind == Kind::callout) {
            if (++callouts >= 3)
                continue;
            const QString tag = Transcript::trimmedWhiteSpace(block.tag.value_or(QString()));
            block.tag = matchTag(tag, tags).value_or(defaultCalloutTag(english));
        } else if (block.kind == Kind::quote) {
            if (++quotes > 1)
                continue;
        }
        kept.push_back(std::move(block));
    }
    return kept;
}

std::optional<QString> ReportBlock::matchTag(const QString& tag, const QStringList& tags)
{
    const QString text = Transcript::trimmedWhiteSpace(tag);
    // Has to come before the containment step: an empty text is contained in every tag and would
    // match the first one.
    if (text.isEmpty())
        return std::nullopt;
    if (tags.contains(text))
        return text;
    // Returns the list's spelling, not the caller's: "KEY POINT" gives "Key point".
    const QString lower = text.toLower();
    for (const QString& t : tags)
        if (t.toLower() == lower)
            return t;
    // Containment is case sensitive, unlike the step before, and the first hit in list order wins.
    // "Key points" contains "Key point", and "重" is contained in "重点".
    for (const QString& t : tags)
        if (text.contains(t) || t.contains(text))
            return t;
    return std::nullopt;
}

Json::Value ReportChapter::toJson() const
{
    return Json::Object{{u"id"_s, id},       {u"label"_s, label}, {u"title"_s, title},
                        {u"start"_s, start}, {u"end"_s, end},     {u"lede"_s, lede},
                        {u"blocks"_s, ReportFields::records(blocks)}};
}

ReportChapter ReportChapter::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"id"_s),   r.string(u"label"_s), r.string(u"title"_s), r.number(u"start"_s),
            r.number(u"end"_s), r.string(u"lede"_s),  ReportFields::records<ReportBlock>(r, u"blocks"_s)};
}
