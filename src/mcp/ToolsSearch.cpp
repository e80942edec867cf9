/*
 * Ranks the passages and AI notes of the selected recordings against a query and quotes the best
 * ones. searchRecordings reads the arguments once, then repeats searchOnce until a try gives a
 * reply. Each try builds a fresh corpus from the index, scores it, walks the hits from the best
 * down and shortens their text with excerpt. When a stored part fails its check, the try gives up
 * its partial result, and the next one asks the index for the recordings again. Pointers into the
 * index therefore never outlive one try.
 */
#include "mcp/Tools.h"

#include "mcp/Passages.h"
#include "mcp/TextRules.h"
#include "search/BM25.h"
#include "search/IndexCorpus.h"
#include "search/Tokens.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultLimit = 8;
constexpr int maxLimit = 20;
constexpr int hitsPerRecording = 3;
constexpr int passageExcerpt = 900;
constexpr int notesExcerpt = 700;

// Splits the text into characters as a reader sees them, so that excerpt never cuts an accent from
// its letter or an emoji in half. Empty text gives an empty list.
QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        if (to > from)
            out.append(text.mid(from, to - from));
        from = to;
    }
    return out;
}

}  // namespace

Tools::Reply Tools::searchRecordings(const QJsonObject& arguments) const
{
    const QJsonValue queryValue = arguments.value(u"query"_s);
    const QString query = queryValue.isString() ? TextRules::trimmedWhiteSpaceAndLineBreaks(queryValue.toString())
                                                : QString();
    // A query without a single token has nothing to score, so it is refused before the library is
    // read.
    if (Tokens::tokens(query).isEmpty())
        return {u"Give some words to search for."_s, true};
    const auto range = dateRange(arguments);
    // No value means every recording; an empty set means none. Members that are not strings are
    // skipped, so an array holding only numbers also selects none.
    std::optional<QSet<QString>> ids;
    if (const QJsonValue v = arguments.value(u"ids"_s); v.isArray()) {
        ids.emplace();
        for (const QJsonValue& e : v.toArray()) {
            if (e.isString())
                ids->insert(e.toString());
        }
    }
    const auto limitArgument = intArgument(arguments.value(u"limit"_s));
    const int limit = limitArgument ? std::clamp(*limitArgument, 1, maxLimit) : defaultLimit;

    // A stored part found damaged is never used: the search starts again, its recordings
    // read from the library. A handful of damaged records are mended one by one; past that
    // the whole stored file goes.
    for (int attempt = 0;; ++attempt) {
        if (std::optional<Reply> reply = searchOnce(query, range, ids, limit, attempt >= 8))
            return *reply;
    }
}

std::optional<Tools::Reply> Tools::searchOnce(const QString& query, const DateRange& range,
                                              const std::optional<QSet<QString>>& ids, int limit, bool dropDamaged) const
{
    // The corpus: every passage of every selected recording, then its notes, in the
    // library's order; the index knows them without reading an unchanged file again.
    const std::vector<LibraryIndex::Recording>& all = recordings();
    IndexCorpus corpus;
    // parts[i] must be the recording added to the corpus as its part i, since place.part is used
    // to look it up. Both therefore grow in the same step, after the filters.
    std::vector<const LibraryIndex::Recording*> parts;
    parts.reserve(all.size());
    for (const LibraryIndex::Recording& r : all) {
        if (!inside(range, r.createdAt) || (ids && !ids->contains(r.id)))
            continue;
        if (r.held)
            corpus.addHeld(*r.held);
        else
            corpus.addStored(*r.index, r.record);
        parts.push_back(&r);
    }
    std::vector<const SearchIndex*> damagedPostings;
    const std::vector<double> scores = corpus.scores(Tokens::tokens(query), BM25::Repeats::once, &damagedPostings);
    // Every damaged index found is dropped before giving up, so the next try does not meet them
    // one by one. The scores may rest on bad postings and are thrown away.
    for (const SearchIndex* stored : damagedPostings)
        index->drop(stored);  // which records' postings they were cannot be told
    if (!damagedPostings.empty())
        return std::nullopt;

    std::vector<size_t> candidates;
    for (size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] > 0)
            candidates.push_back(i);
    }
    // Highest first, equal scores in corpus order. Only the head is sorted until the walk needs more.
    const auto before = [&](size_t a, size_t b) { return scores[a] != scores[b] ? scores[a] > scores[b] : a < b; };
    // With 5000 candidates only the best 256 are put in order here; the rest stay unsorted but all
    // rank after them.
    size_t sorted = std::min<size_t>(candidates.size(), 256);
    std::partial_sort(candidates.begin(), candidates.begin() + qsizetype(sorted), candidates.end(), before);

    QStringList lines;
    QHash<QString, int> perRecording;
    int taken = 0;
    for (size_t k = 0; k < candidates.size(); ++k) {
        // Reached only when the walk uses up the sorted head, for example when a few recordings
        // hold most of the best hits and are skipped for their cap. The tail is then sorted once,
        // and k cannot equal sorted again.
        if (k == sorted) {
            std::sort(candidates.begin() + qsizetype(sorted), candidates.end(), before);
            sorted = candidates.size();
        }
        const IndexCorpus::Place place = corpus.place(candidates[k]);
        const LibraryIndex::Recording& file = *parts[place.part];
        // Both limits are tested before the integrity check, so a damaged recording that would not
        // be quoted does not force another try.
        if (taken >= limit)
            break;
        if (perRecording.value(file.id) >= hitsPerRecording)
            continue;
        // The check must come before the passage text is read. Giving up here also discards the
        // lines already written, so the next try numbers its hits from 1.
        if (!index->intact(file)) {
            if (dropDamaged)
                index->drop(file.index);
            return std::nullopt;
        }
        ++perRecording[file.id];
        const int n = ++taken;
        const QString head = QString::number(n) + u". \""_s + file.title + u"\" (id: "_s + file.id + u", "_s
                             + dateText(file.createdAt);
        const TextPassage found = corpus.passage(candidates[k]);
        // Notes are the last document of their recording: with 12 passages and notes the count is
        // 13, and document 12 is the notes. They have no time, so this hit gets no link.
        if (file.hasNotes && place.doc + 1 == corpus.count(place.part)) {
            lines.append(head + u") \u2014 from its AI notes"_s);
            lines.append(u"   "_s + excerpt(found.text(), query, notesExcerpt));
            continue;
        }
        Passage p{file.id, found.start, found.end, found.text(), {}};
        for (const PassageLine& line : found.lines)
            p.lines.emplace_back(line.start, line.text);
        // The link leads to the time that hitTime finds for the query, while the range printed
        // after it is that of the whole passage.
        const double h = p.hitTime(query);
        lines.append(head + u") at ["_s + clock(h) + u"]("_s + link(file.id, h) + u") (passage "_s + clock(p.start)
                     + u"\u2013"_s + clock(p.end) + u")"_s);
        lines.append(u"   "_s + excerpt(p.text, query, passageExcerpt));
    }
    if (taken == 0) {
        lines.append(u"Nothing readable matched \""_s + query
                     + u"\". Try other words, synonyms, or the recording's language."_s);
    }
    if (const std::optional<QString> leftOut = leftOutLine())
        lines.append(*leftOut);
    return Reply{lines.join(u'\n'), false};
}

// Cuts a window of characters around a query word, with about a third of the window before it. For
// 5000 characters and a window of 900, a hit at 2000 shows 1700 to 2599 with an ellipsis at both
// ends; a hit at 4900 is pulled back to start at 4100, and one at 100 starts at 0.
QString Tools::excerpt(const QString& text, const QString& query, int window)
{
    const QStringList characters = graphemes(text);
    const qsizetype count = characters.size();
    // From here on the text is longer than the window, which keeps the copying loop below within
    // the list.
    if (window >= count)
        return text;
    // The folded text, with the character each folded position came from.
    QString folded;
    // Folding can change the length of a text, so a position in the folded text is no index into
    // characters. Each folded unit notes its source: if character 7 folds to two units, both hold
    // 7.
    std::vector<qsizetype> origin;
    for (qsizetype i = 0; i < count; ++i) {
        const QString f = Tokens::folded(characters[i]);
        folded += f;
        origin.insert(origin.end(), size_t(f.size()), i);
    }
    // The first query word, in the query's order, that occurs anywhere decides the place, even
    // inside a longer word. If none occurs, the excerpt starts at the beginning.
    qsizetype p = 0;
    for (const QString& token : Tokens::tokens(query)) {
        const qsizetype at = folded.indexOf(Tokens::folded(token));
        if (at >= 0) {
            p = origin[size_t(at)];
            break;
        }
    }
    qsizetype start = p - window / 3;
    start = std::min(start, count - window);
    start = std::max<qsizetype>(start, 0);
    QString out;
    if (start >= 1)
        out += u'\u2026';
    for (qsizetype i = start; i < start + window; ++i)
        out += characters[i];
    if (start + window < count)
        out += u'\u2026';
    return out;
}
