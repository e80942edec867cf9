/*
 * Works out what surrounds a report's text: spans() lays chapters and questions along the
 * recording, facts() picks a few figures for the header, and length() writes the duration that
 * leads them. upgraded() brings a report without a version into the segment form that spans()
 * reads. Each function takes its input as const and returns a new value, so none depends on
 * another having run before.
 */
#include "report/ReportPlan.h"

#include "library/TranscriptTime.h"
#include "report/ReportLabels.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The record's duration is clamped when read; this keeps a report built in code
// (or by an older reader) just as safe.
double safeDuration(double d) { return std::isfinite(d) ? std::clamp(d, 0.0, Transcript::oneYear) : 0; }

}  // namespace

namespace ReportPlan {

// Chapters come first, then the question part if it holds at least one item. Spans keep the
// report's order and are not sorted here.
std::vector<Span> spans(const Report& report)
{
    const double duration = safeDuration(report.duration);
    std::vector<Span> out;
    for (const ReportChapter& c : report.chapters)
        out.push_back({c.id, c.label, c.start, c.end, false});
    if (report.qa && report.qa->itemCount() >= 1) {
        const QString label = ReportLabels{report.writeLanguage()}.qa();
        const auto& segments = report.qa->segments;
        // Missing segments or a single one give one span, "qa", over the whole question part. Only
        // from two on are they numbered "qa1", "qa2" and so forth, each ending where the next
        // starts and the last at the duration.
        if (!segments || segments->size() < 2) {
            out.push_back({u"qa"_s, label, report.qa->start, duration, true});
        } else {
            for (size_t i = 0; i < segments->size(); ++i) {
                const ReportQASegment& s = (*segments)[i];
                const double end = i + 1 < segments->size() ? (*segments)[i + 1].start : duration;
                out.push_back({u"qa"_s + QString::number(i + 1), s.title.isEmpty() ? label : s.title, s.start, end, true});
            }
        }
    }
    // Without questions, the last chapter is stretched to the recording's end: one ending at 3500
    // in a recording of 3600 seconds then ends at 3600.
    if (!out.empty() && !out.back().isQA && out.back().end < duration)
        out.back().end = duration;
    // Removes empty and reversed spans, and those with a NaN bound. It runs last so that the
    // stretch above can still give an empty last chapter a length. Numbered ids are not renewed,
    // so they may have gaps.
    std::erase_if(out, [](const Span& s) { return !(s.start < s.end); });
    return out;
}

std::vector<Fact> facts(const Report& report)
{
    const WriteLanguage language = report.writeLanguage();
    const ReportLabels labels{language};
    std::vector<Fact> out{{ReportTime::length(report.duration, language), labels.lengthFact()}};

    // These point into `report`, which outlives them; nothing may change its blocks while they are
    // in use.
    std::vector<const ReportBlock*> methods;
    for (const ReportChapter& c : report.chapters)
        for (const ReportBlock& b : c.blocks)
            if (b.kind == ReportBlock::Kind::methods && b.entries && b.entries->size() > 3 && !b.unit.isEmpty())
                methods.push_back(&b);
    // Largest lists first; equal sizes keep the report's order. At most two become facts.
    std::stable_sort(methods.begin(), methods.end(),
                     [](const ReportBlock* a, const ReportBlock* b) { return a->entries->size() > b->entries->size(); });
    for (size_t i = 0; i < methods.size() && i < 2; ++i)
        out.emplace_back(QString::number(methods[i]->entries->size()), methods[i]->unit);

    if (report.qa && report.qa->itemCount() >= 1)
        out.emplace_back(QString::number(report.qa->itemCount()), labels.questionsFact());
    // The chapter count only fills up a short list, and goes right after the length. Length and
    // questions with 5 chapters become length, 5, questions.
    if (out.size() <= 2 && report.chapters.size() >= 2)
        out.insert(out.begin() + 1, Fact{QString::number(report.chapters.size()), labels.partsFact()});
    return out;
}

}  // namespace ReportPlan

namespace ReportTime {

QString length(double seconds, WriteLanguage language)
{
    // Rounding to whole minutes comes before the choice of form, so 3580 seconds become 60 minutes
    // and read "1:00", not 60 minutes in words. 7500 seconds give 125 minutes, "2:05".
    const qint64 m = Transcript::seconds(std::round(seconds / 60));
    if (m >= 60)
        return QString::asprintf("%lld:%02lld", m / 60, m % 60);
    return QString::number(std::max<qint64>(m, 1)) + u' ' + ReportLabels{language}.minutes();
}

}  // namespace ReportTime

namespace ReportStore {

// A report that has a version comes back unchanged. Otherwise the lede also serves as thesis, and
// each takeaway becomes a highlight with a title only, replacing the highlights there were.
Report upgraded(const Report& report)
{
    if (report.version)
        return report;
    Report out = report;
    out.thesis = report.lede;
    std::vector<ReportHighlight> highlights;
    for (const QString& t : report.takeaways)
        highlights.push_back({t, QString(), std::nullopt});
    out.highlights = highlights;
    for (ReportChapter& c : out.chapters)
        c.blocks = ReportBlock::tidy(c.blocks, false);
    if (out.qa && !out.qa->groups.empty()) {
        std::vector<ReportQAItem> items;
        QStringList topics;
        for (const ReportQAGroup& g : out.qa->groups) {
            topics.push_back(g.topic);
            // Each item is a copy whose tags are replaced by its group's topic, so the grouping
            // survives as tags once the groups are cleared.
            for (ReportQAItem item : g.items) {
                item.tags = QStringList{g.topic};
                items.push_back(std::move(item));
            }
        }
        // Items with a time come first in time order, those without follow in their old order:
        // none, 40, 10 becomes 10, 40, none. Two items without a time compare as equal, which the
        // sort needs for a consistent order.
        std::stable_sort(items.begin(), items.end(), [](const ReportQAItem& a, const ReportQAItem& b) {
            if (!a.time || !b.time)
                return a.time.has_value() && !b.time.has_value();
            return *a.time < *b.time;
        });
        // All items go into one untitled segment, for which spans() gives a single "qa" span. The
        // items are moved out before the groups are cleared; they are copies, so clearing does not
        // touch them.
        out.qa->segments = std::vector<ReportQASegment>{{QString(), out.qa->start, std::move(items)}};
        out.qa->groups.clear();
        out.qa->tags = topics;
    }
    return out;
}

}  // namespace ReportStore
