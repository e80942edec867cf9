/*
 * Lets a model edit a finished report through a small numbered view of it. The skeleton numbers
 * highlights, chapters and blocks from 1, the reply is read into a list of edits that name those
 * numbers, and apply works them into a copy of the report. The numbers tie the steps together:
 * edits must be applied to the same report the skeleton was made from, or they land on the wrong
 * chapter or block.
 */
#include "report/ReportReview.h"

#include "base/Graphemes.h"
#include "library/TranscriptTime.h"
#include "report/Loose.h"
#include "report/ReportJSON.h"
#include "report/ReportParse.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ReportReview {

namespace {

QString plain(const QString& text) { return Highlight::plain(text); }

// Limits count graphemes, not UTF-16 units. Empty text fails too, so an edit can replace a field
// but cannot blank it: with a limit of 40, lengths 1 to 40 pass, 0 and 41 do not.
bool within(const QString& text, qsizetype limit)
{
    return !text.isEmpty() && Graphemes::count(text) <= limit;
}

// Guards each 1-based number before it is turned into an index. For 3 chapters, 1 to 3 pass; a
// missing number, 0, -1 and 4 fail.
bool inRange(const std::optional<qint64>& n, size_t count) { return n && *n >= 1 && size_t(*n) <= count; }

}  // namespace

QString skeleton(const Report& report)
{
    QStringList lines;
    if (report.thesis && !report.thesis->isEmpty())
        lines << u"一句话："_s + plain(*report.thesis);
    if (report.highlights) {
        int i = 0;
        for (const ReportHighlight& h : *report.highlights)
            lines << u"精华"_s + QString::number(++i) + u"："_s + plain(h.title) + u"——"_s + plain(h.text);
    }
    int n = 0;
    for (const ReportChapter& c : report.chapters) {
        lines << u"第"_s + QString::number(++n) + u"章 ["_s + c.label + u"] "_s + plain(c.title) + u"（"_s
                     + Transcript::stamp(c.start) + u"–"_s + Transcript::stamp(c.end) + u"）"_s;
        if (!c.lede.isEmpty())
            lines << u"  导读："_s + plain(c.lede);
        // Block numbers restart in each chapter, so a block edit needs both the chapter and the
        // block number.
        int k = 0;
        for (const ReportBlock& b : c.blocks) {
            QString line = u"  块"_s + QString::number(++k) + u"（"_s + ReportBlock::kindText(b.kind) + u"）"_s
                           + plain(b.title);
            const bool listed = b.kind == ReportBlock::Kind::points || b.kind == ReportBlock::Kind::steps
                                || b.kind == ReportBlock::Kind::flow;
            // One source of detail per block, tried in this order: entry labels, then items of the
            // listed kinds cut to 24 graphemes, then the text cut to 40. A block with none of them
            // shows only its number, kind and title.
            if (b.entries && !b.entries->empty()) {
                QStringList labels;
                for (const ReportEntry& e : *b.entries)
                    labels << plain(e.label);
                line += u"："_s + labels.join(u"、"_s);
            } else if (listed && !b.items.isEmpty()) {
                QStringList items;
                for (const QString& item : b.items)
                    items << Graphemes::prefix(plain(item), 24);
                line += u"："_s + items.join(u"；"_s);
            } else if (!b.text.isEmpty()) {
                line += u"："_s + Graphemes::prefix(plain(b.text), 40);
            }
            lines << line;
        }
    }
    return lines.join(u'\n');
}

std::vector<ReportEdit> edits(const QString& reply)
{
    const auto parsed = ReportJSON::value(reply);
    // An unreadable reply gives no edits, and apply then returns the report unchanged.
    if (!parsed)
        return {};
    // The list may stand alone or sit under "edits" in an object; both shapes end up in the same
    // loop.
    QJsonValue list = *parsed;
    if (parsed->isObject() && parsed->toObject().contains(u"edits"_s))
        list = parsed->toObject().value(u"edits"_s);
    std::vector<ReportEdit> out;
    for (const QJsonObject& o : Loose::objects(list)) {
        const QString op = Loose::text(o.value(u"op"_s));
        if (op.isEmpty())
            continue;
        out.push_back({op, ReportParse::whole(o.value(u"chapter"_s)), ReportParse::whole(o.value(u"block"_s)),
                       ReportParse::whole(o.value(u"index"_s)), Loose::text(o.value(u"title"_s)),
                       Loose::text(o.value(u"text"_s))});
        // Entries without an op were skipped above and do not use up the limit.
        if (out.size() == size_t(maxEdits))
            break;
    }
    return out;
}

Report apply(const std::vector<ReportEdit>& edits, const Report& report)
{
    // A model that repeats an edit means it once: a second identical drop would remove a second block.
    std::vector<ReportEdit> unique;
    for (const ReportEdit& e : edits)
        if (std::find(unique.begin(), unique.end(), e) == unique.end())
            unique.push_back(e);
    std::vector<ReportEdit> ordered;
    std::vector<ReportEdit> drops;
    for (const ReportEdit& e : unique)
        (e.op.startsWith(u"drop"_s) ? drops : ordered).push_back(e);
    // Later positions go first, because each erase shifts what follows it. Dropping blocks 2 and 4
    // of one chapter removes 4 and then 2; the other way round, the old block 5 would have become
    // number 4 and been removed instead.
    std::stable_sort(drops.begin(), drops.end(), [](const ReportEdit& a, const ReportEdit& b) {
        const auto key = [](const ReportEdit& e) {
            return std::tuple(e.chapter.value_or(0), e.block.value_or(0), e.index.value_or(0));
        };
        return key(a) > key(b);
    });
    ordered.insert(ordered.end(), drops.begin(), drops.end());

    Report out = report;
    for (const ReportEdit& e : ordered) {
        // Stays null when the chapter number is missing or out of range, and each chapter or block
        // edit tests it before use. An op that matches no branch changes nothing.
        ReportChapter* chapter = inRange(e.chapter, out.chapters.size()) ? &out.chapters[size_t(*e.chapter - 1)] : nullptr;
        if (e.op == u"thesis"_s) {
            if (within(e.text, 400))
                out.thesis = e.text;
        } else if (e.op == u"chapterTitle"_s) {
            if (chapter && within(e.text, 40))
                chapter->title = e.text;
        } else if (e.op == u"chapterLabel"_s) {
            if (chapter && within(e.text, 8))
                chapter->label = e.text;
        } else if (e.op == u"chapterLede"_s) {
            if (chapter && within(e.text, 400))
                chapter->lede = e.text;
        } else if (e.op == u"blockTitle"_s) {
            if (chapter && inRange(e.block, chapter->blocks.size()) && within(e.text, 40))
                chapter->blocks[size_t(*e.block - 1)].title = e.text;
        } else if (e.op == u"highlight"_s) {
            if (out.highlights && inRange(e.index, out.highlights->size())) {
                ReportHighlight& h = (*out.highlights)[size_t(*e.index - 1)];
                // Title and text are judged separately, so an edit with only one usable value
                // still changes that one.
                if (within(e.title, 40))
                    h.title = e.title;
                if (within(e.text, 400))
                    h.text = e.text;
            }
        } else if (e.op == u"dropHighlight"_s) {
            // The size is read again for each drop, so at least 3 highlights remain. With 4
            // highlights and two drops, the first is carried out and the second ignored.
            if (out.highlights && inRange(e.index, out.highlights->size()) && out.highlights->size() >= 4)
                out.highlights->erase(out.highlights->begin() + (*e.index - 1));
        } else if (e.op == u"dropBlock"_s) {
            // A chapter keeps its last block, however many drops name it.
            if (chapter && inRange(e.block, chapter->blocks.size()) && chapter->blocks.size() >= 2)
                chapter->blocks.erase(chapter->blocks.begin() + (*e.block - 1));
        }
    }
    return out;
}

}  // namespace ReportReview
