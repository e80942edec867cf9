/*
 * Turns the question-and-answer section of a report into JSON and back, and counts its questions.
 * Each level writes its own keys and hands its nested lists to ReportFields, from the section
 * through segments and groups down to the items. Reading mirrors writing key by key, so a key
 * renamed on one side must be renamed on the other.
 */
#include "report/ReportQA.h"

#include "base/JsonReader.h"
#include "report/ReportFields.h"

using namespace Qt::StringLiterals;

Json::Value ReportQAItem::toJson() const
{
    Json::Object o{{u"question"_s, question}, {u"answer"_s, answer}, {u"points"_s, ReportFields::texts(points)}};
    Json::putIfPresent(o, u"time"_s, time);
    // The test is on the optional, not on the length of the list, so a set but empty list is still
    // put.
    if (tags)
        Json::put(o, u"tags"_s, ReportFields::texts(*tags));
    return o;
}

ReportQAItem ReportQAItem::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    // Values fill the struct by position. Question and answer are both strings, so swapping those
    // two fields in the header would still compile and would mix them up here.
    return {r.string(u"question"_s), r.string(u"answer"_s), ReportFields::texts(r, u"points"_s),
            r.optionalNumber(u"time"_s), ReportFields::optionalTexts(r, u"tags"_s)};
}

Json::Value ReportQAGroup::toJson() const
{
    return Json::Object{{u"topic"_s, topic}, {u"items"_s, ReportFields::records(items)}};
}

ReportQAGroup ReportQAGroup::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"topic"_s), ReportFields::records<ReportQAItem>(r, u"items"_s)};
}

Json::Value ReportQASegment::toJson() const
{
    return Json::Object{{u"title"_s, title}, {u"start"_s, start}, {u"items"_s, ReportFields::records(items)}};
}

ReportQASegment ReportQASegment::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"title"_s), r.number(u"start"_s), ReportFields::records<ReportQAItem>(r, u"items"_s)};
}

Json::Value ReportQA::toJson() const
{
    Json::Object o{{u"start"_s, start}, {u"groups"_s, ReportFields::records(groups)}};
    if (segments)
        Json::put(o, u"segments"_s, ReportFields::records(*segments));
    if (tags)
        Json::put(o, u"tags"_s, ReportFields::texts(*tags));
    return o;
}

ReportQA ReportQA::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.number(u"start"_s), ReportFields::records<ReportQAGroup>(r, u"groups"_s),
            ReportFields::optionalRecords<ReportQASegment>(r, u"segments"_s), ReportFields::optionalTexts(r, u"tags"_s)};
}

qsizetype ReportQA::itemCount() const
{
    // Two segments of 3 and 4 questions plus one group of 2 give 9; unset segments add nothing.
    qsizetype n = 0;
    if (segments)
        for (const ReportQASegment& s : *segments)
            n += qsizetype(s.items.size());
    for (const ReportQAGroup& g : groups)
        n += qsizetype(g.items.size());
    return n;
}
