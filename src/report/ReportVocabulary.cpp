/*
 * Turns chapter blocks into compact JSON text. For each block, object writes the shared fields
 * that have a value, then the fields its kind calls for, then its plain items; blocksJSON gathers
 * the results under one "blocks" key. Nothing is checked or changed on the way.
 */
#include "report/ReportVocabulary.h"

#include "library/TranscriptTime.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace ReportVocabulary {

QJsonObject object(const ReportBlock& b)
{
    using Kind = ReportBlock::Kind;
    QJsonObject o;
    o.insert(u"kind"_s, ReportBlock::kindText(b.kind));
    if (!b.title.isEmpty())
        o.insert(u"title"_s, b.title);
    if (!b.text.isEmpty())
        o.insert(u"text"_s, b.text);
    if (b.time)
        o.insert(u"time"_s, Transcript::stamp(*b.time));
    if (!b.unit.isEmpty())
        o.insert(u"unit"_s, b.unit);
    // An absent tag and an empty one are treated alike: neither writes the key.
    if (b.tag && !b.tag->isEmpty())
        o.insert(u"tag"_s, *b.tag);
    // Unlike the shared fields above, the arrays of a kind are written even when empty, so a table
    // without rows still has "rows": [].
    switch (b.kind) {
    case Kind::compare: {
        QJsonArray cards;
        for (const ReportCard& c : b.cards)
            cards.append(QJsonObject{{u"title"_s, c.title}, {u"text"_s, c.text},
                                     {u"items"_s, QJsonArray::fromStringList(c.items)}});
        o.insert(u"cards"_s, cards);
        break;
    }
    case Kind::table: {
        QJsonArray rows;
        for (const QStringList& row : b.rows)
            rows.append(QJsonArray::fromStringList(row));
        o.insert(u"header"_s, QJsonArray::fromStringList(b.header));
        o.insert(u"rows"_s, rows);
        break;
    }
    case Kind::ratio: {
        QJsonArray parts;
        for (const ReportPart& p : b.parts)
            parts.append(QJsonObject{{u"label"_s, p.label}, {u"percent"_s, p.percent}});
        o.insert(u"parts"_s, parts);
        break;
    }
    case Kind::calculator: {
        QJsonArray inputs;
        for (const ReportInput& i : b.inputs)
            inputs.append(QJsonObject{{u"label"_s, i.label}, {u"stage"_s, i.stage}, {u"value"_s, i.value},
                                      {u"min"_s, i.min}, {u"max"_s, i.max}, {u"step"_s, i.step},
                                      {u"percent"_s, i.percent}});
        o.insert(u"resultLabel"_s, b.resultLabel);
        o.insert(u"inputs"_s, inputs);
        break;
    }
    case Kind::methods:
    case Kind::timeline: {
        QJsonArray items;
        // Absent entries count as an empty list, which gives "items": [].
        for (const ReportEntry& e : b.entries.value_or(std::vector<ReportEntry>{})) {
            QJsonObject item;
            // Both kinds store their heading in label, but it goes out as "name" with a tag for
            // methods and as "when" for a timeline, where the tag is left out.
            if (b.kind == Kind::methods) {
                item.insert(u"name"_s, e.label);
                item.insert(u"tag"_s, e.tag);
            } else {
                item.insert(u"when"_s, e.label);
            }
            item.insert(u"text"_s, e.text);
            if (e.time)
                item.insert(u"time"_s, Transcript::stamp(*e.time));
            items.append(item);
        }
        o.insert(u"items"_s, items);
        break;
    }
    default:
        break;
    }
    // Methods and timeline have already filled "items" from their entries, and a second insert
    // would replace that array. A compare block carries its items inside the cards.
    if (b.kind != Kind::compare && b.kind != Kind::methods && b.kind != Kind::timeline && !b.items.isEmpty())
        o.insert(u"items"_s, QJsonArray::fromStringList(b.items));
    return o;
}

QString blocksJSON(const std::vector<ReportBlock>& blocks)
{
    QJsonArray list;
    for (const ReportBlock& b : blocks)
        list.append(object(b));
    const QByteArray json = QJsonDocument(QJsonObject{{u"blocks"_s, list}}).toJson(QJsonDocument::Compact);
    // Keeps the result valid JSON of the same shape even if serialising yields nothing.
    if (json.isEmpty())
        return u"{\"blocks\":[]}"_s;
    return QString::fromUtf8(json);
}

}  // namespace ReportVocabulary
