// The outline, chapter, question and gap-fill replies made into drafts.

#include "report/ReportParse.h"

#include "base/Graphemes.h"
#include "report/Loose.h"
#include "report/ReportJSON.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportParse {

namespace {

// The readers themselves never throw; this keeps a surprise (an allocation
// failing on a huge reply) from reaching the builder as anything but "no result".
template <class F>
auto guarded(F&& f) -> decltype(f())
{
    try {
        // The return type is F's own, and the catch branch returns nullopt, so F must return an
        // optional. That is why the lambdas below spell out their return types.
        return f();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Drops an unreadable, infinite or NaN time and one at or past `limit`. It sets no lower bound of
// its own; callers that need one check it themselves.
std::optional<double> finiteBefore(const QJsonValue& v, double limit)
{
    const auto t = Loose::seconds(v);
    return t && std::isfinite(*t) && *t < limit ? t : std::nullopt;
}

// Takes either a bare list or an object holding one under `blocks`. An object without that key
// falls through as itself, fails the array test and gives nothing. An empty list still counts as a
// list.
std::optional<QJsonArray> blockList(const QJsonValue& v)
{
    const QJsonValue list = v.isObject() && v.toObject().contains(u"blocks"_s) ? v.toObject()[u"blocks"_s] : v;
    if (!list.isArray())
        return std::nullopt;
    return list.toArray();
}

// Entries that are no object, or that block() refuses, are skipped, so the result may be empty
// though the list was not.
std::vector<ReportBlock> readBlocks(const QJsonArray& list)
{
    std::vector<ReportBlock> out;
    for (const QJsonValue& e : list)
        if (e.isObject())
            if (auto b = block(e.toObject()))
                out.push_back(std::move(*b));
    return out;
}

// The question part is read first because its start limits the chapters. With no usable chapter it
// returns early with `usable` false and a half-filled outline, which outline() throws away.
ReportOutline readOutline(const QJsonObject& o, double duration, bool& usable)
{
    ReportOutline out;
    const QJsonObject q = o[u"qa"_s].toObject();  // an empty object when it is none
    // `cut` is where the chapters must end: the start of the question part, or the recording's end
    // when there is none.
    double cut = duration;
    if (const auto s = finiteBefore(q[u"start"_s], duration)) {
        out.qaStart = *s;
        cut = *s;
    }

    struct Candidate {
        double start;
        QJsonObject entry;
    };
    std::vector<Candidate> candidates;
    for (const QJsonObject& c : Loose::objects(o[u"chapters"_s])) {
        const auto start = Loose::seconds(c[u"start"_s]);
        // With a duration of 3600 and questions from 3000, a chapter at 2990 stays and one at 3000
        // is dropped. A chapter without a title is dropped too.
        if (!start || !std::isfinite(*start) || *start < 0 || *start >= cut || Loose::text(c[u"title"_s]).isEmpty())
            continue;
        candidates.push_back({*start, c});
    }
    usable = !candidates.empty();
    if (!usable)
        return out;
    // The reply's order is not relied on: ends and ids below come from neighbours in time order.
    // Equal starts keep the order of the reply.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
    for (size_t i = 0; i < candidates.size(); ++i) {
        const QJsonObject& c = candidates[i].entry;
        ReportChapter chapter;
        // Ids count the sorted, kept chapters from s1, so dropped entries leave no gap in the
        // numbers.
        chapter.id = u"s"_s + QString::number(i + 1);
        chapter.title = Loose::text(c[u"title"_s]);
        chapter.label = Loose::text(c[u"label"_s]);
        if (chapter.label.isEmpty())
            chapter.label = Graphemes::prefix(Highlight::plain(chapter.title), 8);
        // The first chapter is pulled back to 0 so that nothing before it is left uncovered.
        // Starts of 12 and 600 with a cut of 3000 give 0 to 600 and 600 to 3000.
        chapter.start = i == 0 ? 0 : candidates[i].start;
        chapter.end = i + 1 < candidates.size() ? candidates[i + 1].start : cut;
        chapter.lede = Loose::text(c[u"lede"_s]);
        out.chapters.push_back(std::move(chapter));
    }

    for (const QJsonObject& s : Loose::objects(o[u"stats"_s])) {
        // A stat needs its value and label; the quote may be empty.
        ReportStat stat{Loose::text(s[u"value"_s]), Loose::text(s[u"label"_s]), Loose::text(s[u"quote"_s])};
        if (!stat.value.isEmpty() && !stat.label.isEmpty())
            out.stats.push_back(std::move(stat));
    }
    out.title = Loose::text(o[u"title"_s]);
    out.navTitle = Loose::text(o[u"navTitle"_s]);
    if (out.navTitle.isEmpty())
        out.navTitle = Highlight::plain(out.title);

    if (out.qaStart) {
        const double qaStart = *out.qaStart;
        // A segment that starts before the question part is moved up to its start, and one at or
        // past the recording's end is dropped.
        for (const QJsonObject& s : Loose::objects(q[u"segments"_s]))
            if (const auto start = finiteBefore(s[u"start"_s], duration))
                out.qaSegments.emplace_back(std::max(qaStart, *start), Loose::text(s[u"title"_s]));
        std::stable_sort(out.qaSegments.begin(), out.qaSegments.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // If the first segment begins more than 60 seconds in, an untitled one is put before it; a
        // smaller gap is closed by moving the first segment back. With questions from 3000, a
        // first segment at 3050 moves to 3000, while one at 3100 stays and gets an untitled
        // segment from 3000 ahead of it. This also leaves at least one segment, which the front()
        // call below needs.
        if (out.qaSegments.empty() || out.qaSegments.front().first > qaStart + 60)
            out.qaSegments.insert(out.qaSegments.begin(), {qaStart, QString()});
        out.qaSegments.front().first = qaStart;

        // `topics` is read only when `tags` gives nothing; the two lists are not merged.
        out.qaTopics = Loose::texts(q[u"tags"_s]);
        if (out.qaTopics.isEmpty())
            out.qaTopics = Loose::texts(q[u"topics"_s]);
        out.qaTopics = out.qaTopics.mid(0, 10);
    }

    for (const QJsonObject& h : Loose::objects(o[u"highlights"_s])) {
        ReportHighlight highlight{Loose::text(h[u"title"_s]), Loose::text(h[u"text"_s]),
                                  finiteBefore(h[u"time"_s], duration)};
        // The limit counts kept highlights, so an entry without a title does not use up a place. A
        // missing or unusable time does not drop the highlight.
        if (!highlight.title.isEmpty() && out.highlights.size() < 10)
            out.highlights.push_back(std::move(highlight));
    }
    out.corrections = corrections(o[u"corrections"_s]);
    if (o[u"ending"_s].isObject()) {
        const QJsonObject e = o[u"ending"_s].toObject();
        // An ending exists only if it has points; its title and time may be missing.
        if (QStringList points = Loose::texts(e[u"points"_s]); !points.isEmpty())
            out.ending = ReportEnding{Loose::text(e[u"title"_s]), points, finiteBefore(e[u"time"_s], duration)};
    }
    out.lede = Loose::text(o[u"lede"_s]);
    out.occasion = Loose::text(o[u"occasion"_s]);
    out.tags = Loose::texts(o[u"tags"_s]);
    out.takeaways = Loose::texts(o[u"takeaways"_s]);
    out.closing = Loose::text(o[u"closing"_s]);
    out.thesis = Loose::text(o[u"thesis"_s]);
    out.notes = Loose::texts(o[u"notes"_s]).mid(0, 4);
    return out;
}

}  // namespace

// The reply must be a JSON object with at least one usable chapter. Other fields may be missing
// and are then left empty, since readOutline() judges only the chapters.
std::optional<ReportOutline> outline(const QString& reply, double duration)
{
    return guarded([&]() -> std::optional<ReportOutline> {
        const auto v = ReportJSON::value(reply);
        if (!v || !v->isObject())
            return std::nullopt;
        bool usable = false;
        ReportOutline out = readOutline(v->toObject(), duration, usable);
        if (!usable)
            return std::nullopt;
        return out;
    });
}

// Only a missing block list makes the whole reply fail. Blocks that are all unusable, or an empty
// list, still give a draft, with no blocks in it.
std::optional<ReportChapterDraft> chapter(const QString& reply)
{
    return guarded([&]() -> std::optional<ReportChapterDraft> {
        const auto v = ReportJSON::value(reply);
        if (!v)
            return std::nullopt;
        const auto list = blockList(*v);
        if (!list)
            return std::nullopt;
        ReportChapterDraft draft;
        draft.blocks = readBlocks(*list);
        // A bare list has no room for tools, open points or corrections, so those stay empty for
        // it.
        if (v->isObject()) {
            const QJsonObject o = v->toObject();
            draft.tools = tools(o[u"tools"_s]);
            draft.openPoints = openPoints(o[u"unsettled"_s]);
            draft.corrections = corrections(o[u"corrections"_s]);
        }
        return draft;
    });
}

// Reads the same two list forms as chapter() but returns the blocks alone, ignoring other keys of
// the object.
std::optional<std::vector<ReportBlock>> blocks(const QString& reply)
{
    return guarded([&]() -> std::optional<std::vector<ReportBlock>> {
        const auto v = ReportJSON::value(reply);
        if (!v)
            return std::nullopt;
        const auto list = blockList(*v);
        if (!list)
            return std::nullopt;
        return readBlocks(*list);
    });
}

// Accepts a bare list or an object with `items`, as blockList() does for blocks, and reads the
// extra records only from the object form.
std::optional<ReportQADraft> qa(const QString& reply)
{
    return guarded([&]() -> std::optional<ReportQADraft> {
        const auto v = ReportJSON::value(reply);
        if (!v)
            return std::nullopt;
        const bool isObject = v->isObject();
        const QJsonValue list = isObject && v->toObject().contains(u"items"_s) ? v->toObject()[u"items"_s] : *v;
        if (!list.isArray())
            return std::nullopt;
        ReportQADraft draft;
        for (const QJsonValue& e : list.toArray()) {
            if (!e.isObject())
                continue;
            const QJsonObject i = e.toObject();
            ReportQAItem item;
            item.question = Loose::text(i[u"question"_s]);
            item.answer = Loose::text(i[u"answer"_s]);
            // Half a pair is of no use on the page, so an item needs both its question and its
            // answer.
            if (item.question.isEmpty() || item.answer.isEmpty())
                continue;
            QStringList tags = Loose::texts(i[u"tags"_s]);
            // A single `topic` becomes the only tag when the `tags` list gives none.
            if (const QString topic = Loose::text(i[u"topic"_s]); tags.isEmpty() && !topic.isEmpty())
                tags = QStringList{topic};
            item.tags = tags;
            item.points = Loose::texts(i[u"points"_s]);
            item.time = Loose::time(i[u"time"_s]);
            draft.items.push_back(std::move(item));
        }
        if (isObject) {
            const QJsonObject o = v->toObject();
            draft.tools = tools(o[u"tools"_s]);
            draft.openPoints = openPoints(o[u"unsettled"_s]);
            draft.corrections = corrections(o[u"corrections"_s]);
        }
        return draft;
    });
}

// The flag is tested before any parsing, so a cut-off text gives nothing even if it holds readable
// JSON. Passing `reply.text` picks the QString overload, as ReportReply is not built from a
// QString implicitly, so the call does not recurse.
std::optional<ReportOutline> outline(const ReportReply& reply, double duration)
{
    return reply.cutOff ? std::nullopt : outline(reply.text, duration);
}

std::optional<ReportChapterDraft> chapter(const ReportReply& reply)
{
    return reply.cutOff ? std::nullopt : chapter(reply.text);
}

std::optional<ReportQADraft> qa(const ReportReply& reply)
{
    return reply.cutOff ? std::nullopt : qa(reply.text);
}

std::optional<std::vector<ReportBlock>> blocks(const ReportReply& reply)
{
    return reply.cutOff ? std::nullopt : blocks(reply.text);
}

}  // namespace ReportParse
