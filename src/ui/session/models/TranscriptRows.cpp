/*
 * Turns the page's transcript data into one flat, sorted list of rows and moves the model to it
 * with small changes. setInput() takes the segments first, then build() makes the complete new
 * list without touching the model, and setRows() merges it into the old one. Both lists rely on
 * the order of compareRows(), which is also what rowOf() searches by. Timed sentences are left out
 * of build(): they are made on demand, cached in the row and carried over while they still hold.
 */
#include "ui/session/models/TranscriptRows.h"

#include "aitools/Speakers.h"
#include "base/ShownNames.h"
#include "library/Pauses.h"
#include "library/Review.h"
#include "library/TranscriptTime.h"

#include <QUrl>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int speakerPaletteSize = 8;

// Sorts by paragraph start, then kind, then place. The kinds compare by their position in the
// enum, so the enum's order is the order on screen, and build() must add rows in that same order.
// A result of 0 means the same identity, as in Row::sameRow().
int compareRows(const TranscriptRows::Row& a, const TranscriptRows::Row& b)
{
    if (a.start != b.start)
        return a.start < b.start ? -1 : 1;
    if (a.kind != b.kind)
        return int(a.kind) < int(b.kind) ? -1 : 1;
    if (a.sub != b.sub)
        return a.sub < b.sub ? -1 : 1;
    return 0;
}

}  // namespace

// Compares everything a view can show, but not the cached sentences, so filling that cache does
// not make a row look changed. The paragraph index counts: when a paragraph is added earlier, the
// later rows are reported as changed.
bool TranscriptRows::Row::operator==(const Row& o) const
{
    return kind == o.kind && start == o.start && sub == o.sub && paragraph == o.paragraph && end == o.end &&
           text == o.text && edited == o.edited && editing == o.editing && speaker == o.speaker &&
           speakerName == o.speakerName && speakerColor == o.speakerColor && recognized == o.recognized &&
           mark == o.mark && slides == o.slides && hits == o.hits && current == o.current && inFull == o.inFull &&
           inReview == o.inReview;
}

TranscriptRows::TranscriptRows(QObject* parent) : QAbstractListModel(parent) {}

QString TranscriptRows::kindName(Kind kind)
{
    switch (kind) {
    case Kind::gap: return u"gap"_s;
    case Kind::pause: return u"pause"_s;
    case Kind::slides: return u"slides"_s;
    case Kind::speaker: return u"speaker"_s;
    case Kind::paragraph: return u"paragraph"_s;
    case Kind::translation: return u"translation"_s;
    case Kind::mark: return u"mark"_s;
    }
    return {};
}

QHash<int, QByteArray> TranscriptRows::roleNames() const
{
    return {{kindRole, "kind"},
            {paragraphRole, "paragraph"},
            {startRole, "start"},
            {endRole, "end"},
            {clockRole, "clock"},
            {textRole, "text"},
            {spansRole, "spans"},
            {editedRole, "edited"},
            {editingRole, "editing"},
            {speakerRole, "speaker"},
            {speakerNameRole, "speakerName"},
            {speakerColorRole, "speakerColor"},
            {recognizedRole, "recognized"},
            {markTimeRole, "markTime"},
            {markKindRole, "markKind"},
            {markSymbolRole, "markSymbol"},
            {slidesRole, "slides"},
            {inFullRole, "inFull"},
            {inReviewRole, "inReview"},
            {subRole, "sub"}};
}

const TranscriptRows::Row* TranscriptRows::row(int index) const
{
    return index >= 0 && index < count() ? &rows_[size_t(index)] : nullptr;
}

int TranscriptRows::paragraphRow(double start) const { return rowOf(Kind::paragraph, start, 0); }

int TranscriptRows::rowOf(Kind kind, double start, int sub) const
{
    // Only the three identity fields of the probe are used by the comparison. The binary search
    // needs rows_ in compareRows() order, and `start` must be exactly the stored value, since
    // doubles are compared without tolerance.
    Row probe;
    probe.kind = kind;
    probe.start = start;
    probe.sub = sub;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), probe,
                                     [](const Row& a, const Row& b) { return compareRows(a, b) < 0; });
    return it != rows_.end() && it->sameRow(probe) ? int(it - rows_.begin()) : -1;
}

SentenceSpans TranscriptRows::spans(const Row& row) const
{
    // Made once per row and kept in the mutable cache; setInput() clears it when the segments
    // change, and setRows() keeps it only for unchanged text and times. Hits and the current match
    // are taken fresh from the row.
    if (!row.sentences)
        row.sentences = TimedSentence::list(row.text, segments_ ? *segments_ : std::vector<TranscriptSegment>{},
                                            row.start, row.end);
    return {*row.sentences, row.hits, row.current};
}

QVariant TranscriptRows::data(const QModelIndex& index, int role) const
{
    // row() gives null for an invalid index, whose row is -1, and for one past the end.
    const Row* r = row(index.row());
    if (!r || index.parent().isValid())
        return {};
    switch (role) {
    case kindRole: return kindName(r->kind);
    case paragraphRole: return r->paragraph;
    case startRole: return r->start;
    case endRole: return r->end;
    case clockRole: return Transcript::clock(r->start);
    case textRole: return r->text;
    case spansRole: return r->kind == Kind::paragraph ? QVariant::fromValue(spans(*r)) : QVariant();
    case editedRole: return r->edited;
    case editingRole: return r->editing;
    case speakerRole: return r->speaker;
    case speakerNameRole: return r->speakerName;
    case speakerColorRole: return r->speakerColor;
    case recognizedRole: return r->recognized;
    case markTimeRole: return r->mark ? r->mark->time : 0.0;
    case markKindRole: return r->mark ? MarkKinds::rawValue(r->mark->effectiveKind()) : QString();
    case markSymbolRole:
        if (!r->mark)
            return QString();
        return r->mark->effectiveKind() == MarkKind::key ? u"flag.fill"_s
                                                         : MarkKinds::symbolName(r->mark->effectiveKind());
    case slidesRole: {
        QVariantList out;
        for (const Slide& s : r->slides)
            out.append(QVariantMap{{u"file"_s, s.file}, {u"time"_s, s.time}, {u"clock"_s, Transcript::clock(s.time)}});
        return out;
    }
    case inFullRole: return r->inFull;
    case inReviewRole: return r->inReview;
    case subRole: return r->sub;
    default: return {};
    }
}

QString TranscriptRows::pauseText(double length, bool english)
{
    return tr("录音在这里暂停了 %1").arg(Pauses::lengthText(length, english));
}

QString TranscriptRows::markLabel(const Mark& mark)
{
    const QString title = mark.effectiveKind() == MarkKind::key ? tr("你的标记") : MarkKinds::label(mark.effectiveKind());
    const QString label = title + u' ' + Transcript::clock(mark.time);
    return mark.note.isEmpty() ? label : tr("%1：%2").arg(label, ShownNames::inLine(mark.note));
}

std::map<size_t, std::vector<Mark>> TranscriptRows::marksByParagraph(const std::vector<Mark>& marks,
                                                                     const std::vector<TranscriptParagraph>& paragraphs)
{
    std::map<size_t, std::vector<Mark>> out;
    // Without paragraphs there is no index 0 for the fallback below to name.
    if (paragraphs.empty())
        return out;
    std::vector<Mark> sorted = marks;
    // The sort is stable, so marks at the same time keep their stored order, and with it their
    // `sub` from one build to the next.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });
    for (const Mark& m : sorted)
        out[Transcript::paragraphIndex(paragraphs, m.time).value_or(0)].push_back(m);
    return out;
}

std::map<size_t, std::vector<Slide>> TranscriptRows::slidesByParagraph(const std::vector<Slide>& slides,
                                                                       const std::vector<TranscriptParagraph>& paragraphs)
{
    std::map<size_t, std::vector<Slide>> out;
    if (paragraphs.empty())
        return out;
    std::vector<Slide> sorted = slides;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Slide& a, const Slide& b) { return a.time < b.time; });
    for (const Slide& s : sorted) {
        // Paragraph ends need not be ascending: the first one that ends after the slide.
        const auto it = std::find_if(paragraphs.begin(), paragraphs.end(),
                                     [&](const TranscriptParagraph& p) { return p.end > s.time; });
        // With paragraphs ending at 10 and 20, a slide at 10 goes to the second, as the end must
        // be later than the slide, and a slide at 25 goes to the last.
        out[it == paragraphs.end() ? paragraphs.size() - 1 : size_t(it - paragraphs.begin())].push_back(s);
    }
    return out;
}

std::vector<Mark> TranscriptRows::reviewMarks(const std::vector<Mark>& marks, const std::optional<MarkKind>& filter)
{
    std::vector<Mark> out;
    for (const Mark& m : marks)
        if (!filter || m.effectiveKind() == *filter)
            out.push_back(m);
    return out;
}

std::vector<size_t> TranscriptRows::reviewIndices(const std::vector<Mark>& marks, const std::optional<MarkKind>& filter,
                                                  const std::vector<TranscriptParagraph>& paragraphs)
{
    // Tests the marks before filtering: a filter that matches none of the existing marks does not
    // come through here and so does not list every paragraph this way.
    if (marks.empty()) {
        std::vector<size_t> all(paragraphs.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        return all;
    }
    return Review::paragraphIndices(paragraphs, Review::windows(reviewMarks(marks, filter)));
}

// Walks the paragraphs once and adds the rows of each in enum order. Marks, slides, pauses and
// hits are sorted into paragraphs beforehand, so the loop only looks them up by index. Each row is
// made once for both views, and its inFull and inReview flags say where it shows; no paragraphs
// give no rows.
std::vector<TranscriptRows::Row> TranscriptRows::build(const Input& in)
{
    std::vector<Row> out;
    const auto& paragraphs = in.paragraphs;
    if (paragraphs.empty())
        return out;
    out.reserve(paragraphs.size() * 2);

    const auto marks = marksByParagraph(in.marks, paragraphs);
    const auto slides = slidesByParagraph(in.slides, paragraphs);
    const auto pauses = Pauses::byParagraph(in.pauses, paragraphs);
    std::vector<char> inReview(paragraphs.size(), 0);
    for (const size_t i : reviewIndices(in.marks, in.markFilter, paragraphs))
        if (i < inReview.size())
            inReview[i] = 1;

    std::vector<std::vector<TextRange>> hits(paragraphs.size());
    for (const FindHit& h : in.hits)
        if (h.paragraph >= 0 && size_t(h.paragraph) < paragraphs.size())
            hits[size_t(h.paragraph)].push_back(h.range);
    std::optional<FindHit> current;
    // `current` is a position in the whole hit list; one beyond its end, as after a search with
    // fewer results, gives no current match.
    if (in.current && *in.current < in.hits.size())
        current = in.hits[*in.current];

    // Labels appear only when more than one speaker is known; with a single one they would tell
    // nothing apart.
    const bool labels = in.speakers && !in.speakerIDs.empty() && in.speakerOrder.size() > 1;
    const auto speakerOf = [&](size_t i) -> std::optional<QString> {
        const auto it = in.speakerIDs.find(paragraphs[i].start);
        return it == in.speakerIDs.end() ? std::nullopt : std::optional(it->second);
    };
    std::optional<QString> previousFull;    // the speaker of the previous paragraph
    std::optional<QString> previousReview;  // of the previous paragraph the review shows
    std::optional<size_t> previousShown;

    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const TranscriptParagraph& p = paragraphs[i];
        const bool reviewed = inReview[i] != 0;
        // The reference it returns points into `out` and holds only until the next add(), which
        // may move the vector's storage. A new row starts visible in the full view, and in the
        // review if its paragraph is.
        const auto add = [&](Kind kind, int sub = 0) -> Row& {
            Row& r = out.emplace_back();
            r.kind = kind;
            r.start = p.start;
            r.sub = sub;
            r.paragraph = int(i);
            r.end = p.end;
            r.inFull = true;
            r.inReview = reviewed;
            return r;
        };

        // With paragraphs 2, 3 and 7 in the review, only 7 gets a gap line: 3 follows directly on
        // 2, and nothing was shown before 2.
        if (reviewed && previousShown && *previousShown + 1 != i) {
            Row& gap = add(Kind::gap);
            gap.inFull = false;
        }
        if (const auto it = pauses.find(i); it != pauses.end())
            for (size_t k = 0; k < it->second.size(); ++k)
                add(Kind::pause, int(k)).text = pauseText(it->second[k].length, in.english);
        if (const auto it = slides.find(i); it != slides.end())
            add(Kind::slides).slides = it->second;

        const std::optional<QString> speaker = labels ? speakerOf(i) : std::nullopt;
        if (speaker) {
            // A label is due where the speaker changes, and the two views can differ on that. With
            // speakers A, B, B and only the last paragraph in the review, the full view has labels
            // at the first two; the third still gets a label row, with inFull false and inReview
            // true, because it is the first the review shows.
            const bool full = i == 0 || previousFull != speaker;
            const bool review = reviewed && (!previousShown || previousReview != speaker);
            if (full || review) {
                Row& r = add(Kind::speaker);
                r.inFull = full;
                r.inReview = review;
                r.speaker = *speaker;
                r.speakerName = Speakers::displayName(*speaker, *in.speakers, in.speakerOrder, in.english);
                const qsizetype at = in.speakerOrder.indexOf(*speaker);
                // A speaker missing from the order has position -1 and takes colour 0. Colours
                // repeat after eight: position 9 gives 9 % 8 = 1.
                r.speakerColor = int(std::max<qsizetype>(at, 0) % speakerPaletteSize);
                if (in.speakers->recognized)
                    r.recognized = in.speakers->recognized->value(*speaker);
            }
        }
        // A paragraph without a speaker clears this, so the sequence A, none, A labels the second
        // A again.
        previousFull = labels ? speaker : std::nullopt;

        Row& line = add(Kind::paragraph);
        line.text = p.text;
        // Raw text shows neither an open editor nor the edited badge, even when the paragraph has
        // an edit.
        line.editing = !in.showRaw && in.editingStart == p.start;
        line.edited = !in.showRaw && in.editedStarts.contains(p.start);
        line.hits = hits[i];
        if (current && size_t(current->paragraph) == i)
            line.current = current->range;

        // The translation row is left out while its paragraph is open in the editor, over raw
        // text, and where the translation has nothing for this paragraph.
        if (in.showTranslation && !in.showRaw && !line.editing && in.translation)
            if (const auto translated = in.translation->text(p))
                add(Kind::translation).text = *translated;

        if (const auto it = marks.find(i); it != marks.end())
            for (size_t k = 0; k < it->second.size(); ++k) {
                // `sub` is the place by time, not a lasting id. When a mark at 20 is added between
                // marks at 10 and 30, row 1 changes from 30 to 20 and a new row 2 holds 30.
                Row& r = add(Kind::mark, int(k));
                r.mark = it->second[k];
                r.text = markLabel(it->second[k]);
            }

        // Moves on only at reviewed paragraphs, so the gap and label tests compare with what the
        // review last showed, not with the paragraph just before.
        if (reviewed) {
            previousShown = i;
            previousReview = speaker;
        }
    }
    return out;
}

void TranscriptRows::setInput(const Input& input)
{
    // The cheap pointer test comes first; a new list with equal content replaces the pointer but
    // keeps the cached sentences. The caches must be dropped before setRows(), which would
    // otherwise carry sentences of the old segments over to rows with unchanged text.
    if (input.segments != segments_) {
        const bool same = input.segments && segments_ && *input.segments == *segments_;
        segments_ = input.segments;
        if (!same) {
            for (Row& r : rows_)
                r.sentences.reset();
            if (!rows_.empty())
                emit dataChanged(index(0), index(count() - 1), {spansRole});
        }
    }
    setRows(build(input));
}

void TranscriptRows::setRows(std::vector<Row> next)
{
    // Strictly ascending is required: two neighbours that compare equal would have one identity,
    // and the merge below could not tell which old row belongs to which.
    const bool ordered = std::adjacent_find(next.begin(), next.end(), [](const Row& a, const Row& b) {
                             return compareRows(a, b) >= 0;
                         }) == next.end();
    const int before = count();
    if (!ordered) {
        // Only a transcript with two paragraphs at one time gets here: rows cannot be told apart.
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }
    // Merges the two sorted lists in one pass: before each step, the first i rows of rows_ are
    // already the first j of `next`. From A, C, D to A, B, D: A is kept, B is inserted before C,
    // then C is removed on the way to D, and D is kept.
    size_t i = 0;
    for (size_t j = 0; j < next.size(); ++j) {
        // Old rows that sort before the next wanted row cannot appear later in `next`, so they are
        // removed as one block.
        size_t k = i;
        while (k < rows_.size() && compareRows(rows_[k], next[j]) < 0)
            ++k;
        if (k > i) {
            beginRemoveRows({}, int(i), int(k) - 1);
            rows_.erase(rows_.begin() + qsizetype(i), rows_.begin() + qsizetype(k));
            endRemoveRows();
        }
        if (i < rows_.size() && rows_[i].sameRow(next[j])) {
            if (!(rows_[i] == next[j])) {
                // Start is equal by identity, so with the same text and end the sentences still
                // hold. A change of find hits alone therefore does not time the paragraph again.
                if (rows_[i].text == next[j].text && rows_[i].end == next[j].end)
                    next[j].sentences = std::move(rows_[i].sentences);
                rows_[i] = std::move(next[j]);
                emit dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            continue;
        }
        // Here next[j] sorts before rows_[i], or the old rows are used up, so the run has at least
        // one row and m - 1 below is not less than j. Taking the whole run gives one insert signal
        // instead of one for each row.
        size_t m = j;
        while (m < next.size() && (i >= rows_.size() || compareRows(next[m], rows_[i]) < 0))
            ++m;
        beginInsertRows({}, int(i), int(i + (m - j)) - 1);
        rows_.insert(rows_.begin() + qsizetype(i), std::make_move_iterator(next.begin() + qsizetype(j)),
                     std::make_move_iterator(next.begin() + qsizetype(m)));
        endInsertRows();
        i += m - j;
        // The loop's ++j then goes on at m, the first row not yet placed.
        j = m - 1;
    }
    // What is left of the old rows sorts after the last wanted one; an empty `next` arrives here
    // with i at 0 and removes them all.
    if (i < rows_.size()) {
        beginRemoveRows({}, int(i), count() - 1);
        rows_.erase(rows_.begin() + qsizetype(i), rows_.end());
        endRemoveRows();
    }
    // Told once at the end, so listeners do not see the counts between the steps, and not at all
    // when removals and inserts balance.
    if (count() != before)
        emit countChanged();
}
