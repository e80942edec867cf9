/*
 * Computes how much to ask for, cuts a transcript into chapters and token-sized pieces, and folds
 * lists from several answers into one. The merging functions walk their input in order, keep the
 * first of a group of equals and compare later items with the kept ones, by text similarity or a
 * normalised key. Tools and open points are sorted by time beforehand and thinned by spread
 * afterwards. For questions, mergeQuestions joins duplicates, mapTags limits their tags, and
 * segments distributes them over the outline. Inputs stay untouched; results are new values.
 */
#include "report/ReportCheck.h"

#include "base/Graphemes.h"
#include "base/TextTrim.h"
#include "library/Slides.h"
#include "library/TranscriptTime.h"
#include "summary/SummaryPlan.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportCheck {

namespace {

// Times first in ascending order, untimed ones last; equal ones keep their order.
template <class T>
std::vector<T> byTime(std::vector<T> list)
{
    // Two untimed elements compare as equal both ways, as the sort requires, and stability leaves
    // them in input order. The missing-time case must come first, since the last comparison
    // dereferences both times.
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) {
        if (!a.time || !b.time)
            return a.time.has_value() && !b.time.has_value();
        return *a.time < *b.time;
    });
    return list;
}

// Tab is listed by hand because Unicode classes it as a control character, not a space separator.
// Line breaks do not count as blanks.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000) || c.category() == QChar::Separator_Space; }

QString trimmedBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

}  // namespace

// One chapter gives 3, four give 8, and from five on the cap of 10 holds.
int highlightLimit(int chapters) { return std::min(std::max(2 * chapters, 3), maxHighlights); }

std::pair<int, int> blockRange(double seconds)
{
    // The length in rounded five-minute units. 300 seconds give 1 and the range 2 to 5, 1800 give
    // 6 and 6 to 9, 3600 give 12 and 10 to 12. The two caps differ so that fewest stays below
    // most.
    const qint64 a = Transcript::seconds(std::round(seconds / 300));
    const int fewest = int(std::min<qint64>(std::max<qint64>(a, 2), 10));
    const int most = a < 3 ? 5 : int(std::min<qint64>(a, 9)) + 3;
    return {fewest, most};
}

QStringList calloutTags(bool english) { return ReportBlock::calloutTags(english); }

std::vector<ReportBlock> tidy(const std::vector<ReportBlock>& blocks, bool english)
{
    return ReportBlock::tidy(blocks, english);
}

std::optional<double> time(std::optional<double> time, double from, double to)
{
    // A NaN time fails the comparisons and is dropped as well.
    return time && from <= *time && *time <= to ? time : std::nullopt;
}

ReportBlock clampTimes(const ReportBlock& block, double from, double to)
{
    ReportBlock out = block;
    // Times outside are removed, not moved to the edge: for a chapter from 600 to 1200 a time of
    // 550 stays and 500 becomes empty. The block itself is kept either way.
    out.time = time(out.time, from - timeMargin, to + timeMargin);
    if (out.entries)
        for (ReportEntry& e : *out.entries)
            e.time = time(e.time, from - timeMargin, to + timeMargin);
    return out;
}

std::vector<TranscriptParagraph> paragraphs(const std::vector<TranscriptParagraph>& list, double from, double to)
{
    std::vector<TranscriptParagraph> out;
    // Half-open, so a paragraph starting on the border of two chapters belongs to the later one
    // and is not used twice.
    for (const TranscriptParagraph& p : list)
        if (from <= p.start && p.start < to)
            out.push_back(p);
    return out;
}

std::vector<std::vector<TranscriptParagraph>> pieces(const std::vector<TranscriptParagraph>& list, qint64 budget,
                                                     double from, double to, double span)
{
    std::vector<std::vector<TranscriptParagraph>> out;
    std::vector<TranscriptParagraph> current;
    qint64 cost = 0;
    for (const TranscriptParagraph& p : list) {
        if (!(from <= p.start && p.start < to))
            continue;
        const qint64 c = SummaryPlan::estimateTokens(p.text) + lineOverhead;
        // Closes the piece when this paragraph starts span seconds or more after the piece's first
        // one, or would push the cost over the budget. With a budget of 100 and costs of 40 each,
        // the third paragraph would reach 120 and so opens a new piece. The empty check prevents
        // an empty piece before an oversized paragraph.
        if (!current.empty() && !(p.start < current.front().start + span && cost + c <= budget)) {
            out.push_back(std::move(current));
            // The vector was moved from; clear puts it back into a known state before reuse.
            current.clear();
            cost = 0;
        }
        current.push_back(p);
        cost += c;
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::vector<ReportQAItem> mergeQuestions(const std::vector<ReportQAItem>& items)
{
    std::vector<ReportQAItem> kept;
    // profiles[i] belongs to kept[i], so both must grow together. It stays the profile of the
    // first wording, even when a later variant's answer is taken over.
    std::vector<Slides::Pairs> profiles;
    for (const ReportQAItem& item : items) {
        const Slides::Pairs profile = Slides::pairs(item.question);
        // kept.size() serves as "not found". The scan stops at the first match above the
        // threshold, not at the best one.
        size_t found = kept.size();
        for (size_t i = 0; i < kept.size(); ++i)
            if (Slides::similarity(profiles[i], profile) >= questionMatch) {
                found = i;
                break;
            }
        if (found == kept.size()) {
            kept.push_back(item);
            profiles.push_back(profile);
            continue;
        }
        ReportQAItem& k = kept[found];
        // The longer answer brings its points along, so both come from the same item; at equal
        // length the earlier one stays.
        if (Graphemes::count(item.answer) > Graphemes::count(k.answer)) {
            k.answer = item.answer;
            k.points = item.points;
        }
        if (item.time && (!k.time || *item.time < *k.time))
            k.time = item.time;
        // Tags are united without a limit here; mapTags cuts them down. k.tags is written only
        // when a tag is added, so it stays unset if no variant had one.
        for (const QString& tag : item.tags.value_or(QStringList())) {
            QStringList tags = k.tags.value_or(QStringList());
            if (!tags.contains(tag)) {
                tags.push_back(tag);
                k.tags = tags;
            }
        }
    }
    return kept;
}

std::vector<ReportQAItem> mapTags(const std::vector<ReportQAItem>& items, const QStringList& allowed)
{
    std::vector<ReportQAItem> out = items;
    for (ReportQAItem& item : out) {
        QStringList mapped;
        for (const QString& raw : item.tags.value_or(QStringList())) {
            const QString tag = trimSpacesAndTabs(raw);
            if (tag.isEmpty())
                continue;
            std::optional<QString> form;
            if (allowed.contains(tag))
                form = tag;
            else if (!allowed.isEmpty())
                form = ReportBlock::matchTag(tag, allowed);
            // Duplicates are tested after mapping, since two raw tags can lead to the same allowed
            // one. With an empty allowed list no tag gets a form.
            if (form && !mapped.contains(*form))
                mapped.push_back(*form);
        }
        item.tags = mapped.mid(0, tagsPerQuestion);
    }
    return out;
}

std::vector<ReportQASegment> segments(const std::vector<std::pair<double, QString>>& outline,
                                      const std::vector<std::pair<ReportQAItem, int>>& items)
{
    if (outline.empty())
        return {};
    const int last = int(outline.size()) - 1;
    std::vector<std::vector<std::pair<ReportQAItem, int>>> buckets(outline.size());
    for (const auto& entry : items) {
        int index = 0;
        if (const auto t = entry.first.time) {
            // Relies on ascending starts: the last one at or before the time wins. With starts 0,
            // 300 and 700, a time of 450 goes to index 1; a time before the first start stays at
            // index 0.
            for (int i = 0; i <= last; ++i)
                if (outline[size_t(i)].first <= *t)
                    index = i;
        } else {
            // Without a time, the segment that produced the item decides, clamped so that the
            // index fits an existing bucket.
            index = std::clamp(entry.second, 0, last);
        }
        buckets[size_t(index)].push_back(entry);
    }
    std::vector<ReportQASegment> out;
    for (size_t i = 0; i < outline.size(); ++i) {
        auto& bucket = buckets[i];
        if (bucket.empty())
            continue;
        // Timed items come first by time, untimed ones after them. Equal times and pairs of
        // untimed items fall through to the segment index.
        std::stable_sort(bucket.begin(), bucket.end(), [](const auto& a, const auto& b) {
            const auto& ta = a.first.time;
            const auto& tb = b.first.time;
            if (ta && tb && *ta != *tb)
                return *ta < *tb;
            if (ta.has_value() != tb.has_value())
                return ta.has_value();
            return a.second < b.second;
        });
        ReportQASegment segment{outline[i].second, outline[i].first, {}};
        for (auto& entry : bucket)
            segment.items.push_back(std::move(entry.first));
        out.push_back(std::move(segment));
    }
    return out;
}

std::vector<ReportTool> mergeTools(const std::vector<ReportTool>& tools, int limit)
{
    // Names that differ only in case or white space share a key: "Note Book" and "notebook" are
    // one tool.
    const auto key = [](const QString& name) {
        QString k;
        for (const QChar c : name.toLower())
            if (!c.isSpace())
                k.push_back(c);
        return k;
    };
    std::vector<ReportTool> kept;
    QStringList keys;
    // Sorting first lets the earliest mention supply the kept entry; a later one only fills in a
    // missing use.
    for (const ReportTool& tool : byTime(tools)) {
        const QString k = key(tool.name);
        if (const qsizetype i = keys.indexOf(k); i >= 0) {
            if (kept[size_t(i)].use.isEmpty())
                kept[size_t(i)].use = tool.use;
            continue;
        }
        kept.push_back(tool);
        keys.push_back(k);
    }
    // Thinned after merging, so duplicates take up no places. With 30 tools and a limit of 20, the
    // indexes 0, 1, 3, 4, 6 and so on remain; a limit of zero or less returns the whole list.
    return spread(kept, limit);
}

std::vector<ReportOpenPoint> mergeOpenPoints(const std::vector<ReportOpenPoint>& points, int limit)
{
    std::vector<ReportOpenPoint> kept;
    std::vector<Slides::Pairs> profiles;
    for (const ReportOpenPoint& point : byTime(points)) {
        const Slides::Pairs profile = Slides::pairs(point.text);
        // Compares with kept points only. A dropped variant never becomes a reference, so the
        // wording cannot drift from one near match to the next.
        const bool same = std::any_of(profiles.begin(), profiles.end(), [&](const Slides::Pairs& p) {
            return Slides::similarity(p, profile) >= openPointMatch;
        });
        if (same)
            continue;
        kept.push_back(point);
        profiles.push_back(profile);
    }
    return spread(kept, limit);
}

std::vector<ReportCorrection> uniqueCorrections(const std::vector<ReportCorrection>& corrections)
{
    std::vector<ReportCorrection> out;
    QStringList seen;
    for (const ReportCorrection& c : corrections) {
        // Case is ignored, and the first correction of a text wins whatever a later one for the
        // same text holds.
        const QString k = c.wrong.toLower();
        if (seen.contains(k))
            continue;
        seen.push_back(k);
        out.push_back(c);
    }
    return out;
}

std::optional<QString> speakerLabel(const QString& line)
{
    // The plain colon needs its space, so a clock time such as 10:30 is not taken for a name. When
    // the text before one separator fails the tests, the other is still tried.
    for (const QString& separator : {u"："_s, u": "_s}) {
        const qsizetype at = line.indexOf(separator);
        if (at < 0)
            continue;
        const QString candidate = trimmedBlanks(line.left(at));
        if (!candidate.isEmpty() && Graphemes::count(candidate) <= 24 && !candidate.contains(u'[')
            && !candidate.startsWith(u"【"_s))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace ReportCheck
