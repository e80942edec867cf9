// The record readers of a reply: blocks by kind, tools, open points, corrections.

#include "report/Loose.h"
#include "report/ReportParse.h"

#include "base/Graphemes.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportParse {

namespace {

using Kind = ReportBlock::Kind;

// Fills the fields that the block's kind uses and tells whether they suffice. `b.kind` and
// `b.text` must be set before the call. On false the block may be half filled, and block()
// discards it.
bool readByKind(ReportBlock& b, const QJsonObject& o)
{
    switch (b.kind) {
    case Kind::points:
    case Kind::steps:
        b.items = Loose::texts(o[u"items"_s]);
        return !b.items.isEmpty();
    case Kind::flow:
        b.items = Loose::texts(o[u"items"_s]);
        // A flow needs something to lead to, so one item is not enough, unlike for points and
        // steps.
        return b.items.size() >= 2;
    case Kind::compare:
        for (const QJsonObject& c : Loose::objects(o[u"cards"_s])) {
            ReportCard card{Loose::text(c[u"title"_s]), Loose::text(c[u"text"_s]), Loose::texts(c[u"items"_s])};
            if (!card.title.isEmpty())
                b.cards.push_back(std::move(card));
        }
        // Only titled cards count. A fifth titled card makes the whole block unusable; the list is
        // not cut to four.
        return b.cards.size() >= 2 && b.cards.size() <= 4;
    case Kind::table:
        // The header comes first because its size sets the width that row() gives to each row.
        b.header = Loose::texts(o[u"header"_s]);
        if (o[u"rows"_s].isArray())
            for (const QJsonValue& r : o[u"rows"_s].toArray())
                if (auto cells = row(r, b.header.size()))
                    b.rows.push_back(std::move(*cells));
        return b.header.size() >= 2 && !b.rows.empty();
    case Kind::quote:
    case Kind::insight:
    case Kind::warning:
        return !b.text.isEmpty();
    case Kind::callout:
        b.tag = Loose::text(o[u"tag"_s]);  // settled later by the tidy-up
        return !b.text.isEmpty();
    // Bad parts are skipped and only kept ones are summed. The limit of 105 leaves slack for
    // rounded shares: 50, 30 and 25 pass, 60 and 50 do not. A low sum is accepted.
    case Kind::ratio: {
        double sum = 0;
        for (const QJsonObject& p : Loose::objects(o[u"parts"_s])) {
            const auto percent = Loose::number(p[u"percent"_s]);
            const QString label = Loose::text(p[u"label"_s]);
            if (!percent || *percent < 0 || *percent > 100 || label.isEmpty())
                continue;
            b.parts.push_back({label, *percent});
            sum += *percent;
        }
        return b.parts.size() >= 2 && sum <= 105;
    }
    case Kind::calculator: {
        b.resultLabel = Loose::text(o[u"resultLabel"_s]);
        b.unit = Loose::text(o[u"unit"_s]);
        for (const QJsonObject& i : Loose::objects(o[u"inputs"_s])) {
            const auto value = Loose::number(i[u"value"_s]);
            const auto min = Loose::number(i[u"min"_s]);
            const auto max = Loose::number(i[u"max"_s]);
            const QString label = Loose::text(i[u"label"_s]);
            // Each input needs a label and a value within its limits, both ends included. The
            // negated comparison also refuses equal, reversed or NaN limits.
            if (!value || !min || !max || !(*min < *max) || *value < *min || *value > *max || label.isEmpty())
                return false;  // one bad input spoils the chain
            const auto given = Loose::number(i[u"step"_s]);
            // Without a positive step, a hundredth of the range is used, rounded and at least 1: a
            // range of 0 to 1000 gives 10, and 0 to 20 gives 0.2, which becomes 1.
            const double step = given && *given > 0 ? *given : std::max(1.0, std::round((*max - *min) / 100));
            b.inputs.push_back({label, Loose::text(i[u"stage"_s]), *value, *min, *max, step,
                                Loose::flag(i[u"percent"_s])});
        }
        return b.inputs.size() >= 2 && b.inputs.size() <= 5;
    }
    case Kind::methods:
    case Kind::timeline: {
        // Both kinds share one reader and differ only in the key of the label; `label` is the
        // fallback for either.
        const QString labelKey = b.kind == Kind::methods ? u"name"_s : u"when"_s;
        std::vector<ReportEntry> entries;
        for (const QJsonObject& e : Loose::objects(o[u"items"_s])) {
            QString label = Loose::text(e[labelKey]);
            if (label.isEmpty())
                label = Loose::text(e[u"label"_s]);
            const QString text = Loose::text(e[u"text"_s]);
            // Label or text alone is enough to keep an entry.
            if (label.isEmpty() && text.isEmpty())
                continue;
            QString tag = Loose::text(e[u"tag"_s]);
            // A tag of more than 10 characters is removed, not shortened, and the entry stays.
            if (Graphemes::count(tag) > 10)
                tag.clear();
            entries.push_back({label, text, tag, Loose::time(e[u"time"_s])});
        }
        b.unit = Loose::text(o[u"unit"_s]);
        // Must be worked out before the move below, after which `entries` can no longer be relied
        // on.
        const bool usable = !entries.empty();
        b.entries = std::move(entries);
        return usable;
    }
    }
    return false;
}

}  // namespace

// The shared fields are read before readByKind(), since quotes, insights, warnings and callouts
// are judged by `b.text` alone.
std::optional<ReportBlock> block(const QJsonObject& o)
{
    const auto kind = ReportBlock::kindFromText(Loose::text(o[u"kind"_s]));
    if (!kind)
        return std::nullopt;
    ReportBlock b;
    b.kind = *kind;
    b.title = Loose::text(o[u"title"_s]);
    b.text = Loose::text(o[u"text"_s]);
    b.time = Loose::time(o[u"time"_s]);
    if (!readByKind(b, o))
        return std::nullopt;
    return b;
}

// A missing time does not drop a tool.
std::vector<ReportTool> tools(const QJsonValue& v)
{
    std::vector<ReportTool> out;
    for (const QJsonObject& t : Loose::objects(v)) {
        ReportTool tool{Loose::text(t[u"name"_s]), Loose::text(t[u"use"_s]), Loose::time(t[u"time"_s])};
        if (!tool.name.isEmpty() && !tool.use.isEmpty())
            out.push_back(std::move(tool));
    }
    return out;
}

// Only the text is needed; an open point may lack a time.
std::vector<ReportOpenPoint> openPoints(const QJsonValue& v)
{
    std::vector<ReportOpenPoint> out;
    for (const QJsonObject& p : Loose::objects(v)) {
        ReportOpenPoint point{Loose::text(p[u"text"_s]), Loose::time(p[u"time"_s])};
        if (!point.text.isEmpty())
            out.push_back(std::move(point));
    }
    return out;
}

// The two sides are compared exactly, so a correction that changes only letter case is kept.
std::vector<ReportCorrection> corrections(const QJsonValue& v)
{
    std::vector<ReportCorrection> out;
    for (const QJsonObject& c : Loose::objects(v)) {
        ReportCorrection correction{Loose::text(c[u"wrong"_s]), Loose::text(c[u"right"_s])};
        if (!correction.wrong.isEmpty() && !correction.right.isEmpty() && correction.wrong != correction.right)
            out.push_back(std::move(correction));
    }
    return out;
}

// Empty cells keep their place, so later cells stay under their own header. The row is then padded
// or cut to the width: for 3 columns, two cells get an empty third, and a fourth cell is lost.
std::optional<QStringList> row(const QJsonValue& v, qsizetype columns)
{
    if (!v.isArray())
        return std::nullopt;
    QStringList cells;
    bool any = false;
    for (const QJsonValue& e : v.toArray()) {
        cells.push_back(Loose::text(e));
        any = any || !cells.back().isEmpty();
    }
    if (!any)
        return std::nullopt;
    cells.resize(std::max<qsizetype>(columns, 0));
    return cells;
}

std::optional<qint64> whole(const QJsonValue& v)
{
    const auto n = Loose::number(v);
    if (!n || std::fabs(*n) >= 1'000'000)
        return std::nullopt;
    return qint64(std::trunc(*n));
}

}  // namespace ReportParse
