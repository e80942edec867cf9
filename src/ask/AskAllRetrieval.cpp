/*
 * Carries a question from its scope to the text an answer is written from. resolveScope picks the
 * recording ids, docs lays their passages out as one flat list, and both rankings return positions
 * in that list, which select narrows and hits and sources turn back into recordings. Those
 * positions mean something only with the list they were made from, so one Docs value has to serve
 * the whole question. Nothing is kept here between calls: new keyword counts go back to the
 * caller, who may pass them to docs next time.
 */
#include "ask/AskAllRetrieval.h"

#include "ask/AskAllError.h"
#include "ask/AskAllPrompts.h"
#include "ask/AskIndex.h"
#include "base/Graphemes.h"
#include "search/IndexCorpus.h"
#include "search/Tokens.h"
#include "library/TranscriptTime.h"

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace AskAll {

ResolvedScope resolveScope(const AskScope& page, const AskUnderstanding& understanding,
                           const std::vector<SessionMeta>& indexed)
{
    ResolvedScope out;
    // A scope set on the page replaces the plan's dates and series entirely; the two are never
    // intersected.
    out.scope = page.isAll() ? AskScope{understanding.from, understanding.to, understanding.series} : page;
    std::vector<AskScope::Item> items;
    for (const SessionMeta& m : indexed)
        items.push_back({m.id, m.createdAt, m.series});
    for (const QString& id : out.scope.filter(items))
        out.ids.insert(id);
    // A page scope without recordings is an error, but one read out of the question may be a
    // misreading, so it widens to the whole library and out.scope reports that.
    if (out.ids.isEmpty()) {
        if (!page.isAll())
            throw AskAllError(AskAllError::Case::emptyScope);
        out.scope = AskScope::all();
        for (const SessionMeta& m : indexed)
            out.ids.insert(m.id);
        if (out.ids.isEmpty())
            throw AskAllError(AskAllError::Case::noRecordings);
    }
    return out;
}

bool Docs::anyVector() const
{
    // A vector set whose size differs from the passage count has rows that cannot be matched to
    // passages, so it counts as none; vectorRanking applies the same test.
    return std::any_of(spans.begin(), spans.end(), [](const Span& s) { return s.vectors && s.vectors->size() == s.count; });
}

Docs docs(const std::vector<SessionMeta>& indexed, const QSet<QString>& ids, const AskCache& cache,
          const CountCache& counted)
{
    Docs out;
    for (const SessionMeta& m : indexed) {
        if (!ids.contains(m.id))
            continue;
        const auto entry = cache.constFind(m.id);
        if (entry == cache.constEnd() || entry->passages.empty())
            continue;
        // The span is built before its docs are appended, so the current list size is its first
        // position: after recordings of 5 and 3 passages, the third starts at 8.
        Docs::Span span{m.id, entry->fingerprint, out.docs.size(), entry->passages.size(), nullptr, entry->passages,
                        entry->vectors};
        // Counts from an older fingerprint or another number of passages are ignored, which leaves
        // the recording to be counted again.
        if (const auto c = counted.value(m.id); c && c->fingerprint == entry->fingerprint
                                                && c->counts.size() == entry->passages.size())
            span.counts = c;
        // Counts or a stored index make the text unnecessary for ranking; an empty text still
        // holds the doc's place, so positions stay aligned.
        const bool known = span.counts || span.stored();
        for (size_t i = 0; i < span.count; ++i)
            out.docs.push_back({m.id, int(i), known ? QString() : m.title + u' ' + entry->passages.text(i)});
        out.spans.push_back(std::move(span));
    }
    if (out.docs.empty())
        throw AskAllError(AskAllError::Case::noRecordings);
    return out;
}

DocCounts countDocs(const QString& fingerprint, const std::vector<AskDoc>& docs)
{
    DocCounts out{fingerprint, {}};
    out.counts.reserve(docs.size());
    for (const AskDoc& d : docs)
        out.counts.push_back(TermCounts::of(d.text));
    return out;
}

KeywordResult keywordRanking(const Docs& docs, const QStringList& query)
{
    KeywordResult out;
    // Stored recordings score from their index file, the others from their counts, all as one BM25.
    IndexCorpus corpus;
    std::vector<std::shared_ptr<const DocCounts>> kept;
    for (const Docs::Span& span : docs.spans) {
        // Spans are added in doc order whichever branch they take, because the scores are read by
        // doc position.
        if (span.stored() && !span.counts) {
            corpus.addStored(*span.passages.index(), span.passages.record());
            continue;
        }
        std::shared_ptr<const DocCounts> c = span.counts;
        if (!c) {
            // A span reaching this point has neither counts nor a stored index, so docs() filled
            // in its texts and they can be counted.
            const std::vector<AskDoc> own(docs.docs.begin() + qsizetype(span.first),
                                          docs.docs.begin() + qsizetype(span.first + span.count));
            c = std::make_shared<const DocCounts>(countDocs(span.fingerprint, own));
            out.counted.insert(span.id, c);
        }
        corpus.addCounts(c->counts);
        kept.push_back(std::move(c));
    }
    out.ranking = AskRank::ranked(corpus.scores(query, BM25::Repeats::weighed));
    if (out.ranking.size() > size_t(rankingLength))
        out.ranking.resize(size_t(rankingLength));
    return out;
}

QStringList queryTokens(const AskUnderstanding& understanding, const QString& question)
{
    // A word found in both the restated and the typed question is listed twice, and again for each
    // term that contains it.
    QStringList tokens = Tokens::tokens(understanding.question) + Tokens::tokens(question);
    for (const QString& term : understanding.terms)
        tokens += Tokens::tokens(term);
    return tokens;
}

std::vector<int> keywordRanking(const std::vector<AskDoc>& docs, const QStringList& query)
{
    // This overload works from the docs' texts, so it needs a list in which they are filled in;
    // docs() blanks those of recordings already counted or stored.
    const AskCorpus corpus = AskIndex::corpus(docs);
    std::vector<int> ranking = AskRank::ranked(AskRank::bm25(query, corpus));
    if (ranking.size() > size_t(rankingLength))
        ranking.resize(size_t(rankingLength));
    return ranking;
}

QString embeddingQuery(const QString& question) { return embeddingInstruction + u"\nQuery: "_s + question; }

std::vector<int> vectorRanking(const std::vector<float>& query, const Docs& docs)
{
    // One slot per doc, so that positions agree with the keyword ranking; docs without usable
    // vectors stay at 0.
    std::vector<double> scores(docs.docs.size(), 0.0);
    for (const Docs::Span& span : docs.spans)
        if (span.vectors && span.vectors->size() == span.count)
            span.vectors->cosines(query, scores, span.first);
    std::vector<int> ranking = AskRank::ranked(scores);
    if (ranking.size() > size_t(rankingLength))
        ranking.resize(size_t(rankingLength));
    return ranking;
}

std::vector<int> select(const std::vector<int>& ranking, const std::vector<AskDoc>& docs, int limit)
{
    // With at most 6 passages per recording, a limit of 24 is reached only when four or more
    // recordings match.
    std::vector<int> selection = AskRank::pick(ranking, docs, perRecording, limit);
    if (selection.empty())
        throw AskAllError(AskAllError::Case::nothingFound);
    return selection;
}

std::vector<AskAllHit> hits(const std::vector<int>& selection, const std::vector<AskDoc>& docs, const AskCache& cache)
{
    std::vector<AskAllHit> out;
    for (const int d : selection) {
        const AskDoc& doc = docs[size_t(d)];
        const auto entry = cache.constFind(doc.recording);
        // The cache may differ from the one the docs were built from, so a passage it no longer
        // holds is skipped and the hits can be fewer than the selection.
        if (entry == cache.constEnd() || doc.passage < 0 || size_t(doc.passage) >= entry->passages.size())
            continue;
        const AskPassage p = entry->passages[size_t(doc.passage)];
        out.push_back({doc.recording, p.start, Graphemes::prefix(p.text(), hitLength)});
    }
    return out;
}

std::vector<AskSource> sources(const std::vector<int>& selection, const std::vector<AskDoc>& docs,
                               const QHash<QString, SessionMeta>& metas)
{
    QSet<QString> ids;
    for (const int d : selection)
        ids.insert(docs[size_t(d)].recording);
    std::vector<SessionMeta> chosen;
    // A recording without metadata gets no source, and therefore no R number.
    for (const QString& id : ids)
        if (const auto m = metas.constFind(id); m != metas.constEnd())
            chosen.push_back(*m);
    // Ties by id, so that the R numbers do not depend on a set's order.
    std::sort(chosen.begin(), chosen.end(), [](const SessionMeta& a, const SessionMeta& b) {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
    });
    std::vector<AskSource> out;
    for (const SessionMeta& m : chosen)
        out.push_back({m.id, m.title, m.createdAt});
    return out;
}

std::vector<AskExcerpt> excerpts(const std::vector<Pick>& picks, const QStringList& order,
                                 const std::function<std::vector<AskPassage>(const QString&)>& passages)
{
    std::map<QString, std::set<int>> picked;
    // The set drops repeated picks and puts the passages in ascending order, which the run
    // detection below relies on.
    for (const auto& [id, index] : picks)
        picked[id].insert(index);
    std::vector<AskExcerpt> out;
    for (const QString& id : order) {
        const auto found = picked.find(id);
        if (found == picked.end())
            continue;
        const std::vector<AskPassage> list = passages(id);
        std::vector<AskLine> run;
        std::optional<int> previous;
        for (const int index : found->second) {
            if (index < 0 || size_t(index) >= list.size())
                continue;
            // A gap closes the current run: picks 3, 4 and 7 give one excerpt of passages 3 and 4
            // and another of 7. An index outside the list was skipped above and leaves previous
            // alone.
            if ((!previous || index != *previous + 1) && !run.empty()) {
                out.push_back({id, std::move(run)});
                // A moved-from vector has no guaranteed content, so it is emptied before reuse.
                run.clear();
            }
            const auto& lines = list[size_t(index)].lines;
            run.insert(run.end(), lines.begin(), lines.end());
            previous = index;
        }
        if (!run.empty())
            out.push_back({id, std::move(run)});
    }
    return out;
}

QString excerptText(const std::vector<AskSource>& sources, const std::vector<AskExcerpt>& excerpts, bool english)
{
    QStringList blocks;
    for (size_t n = 0; n < sources.size(); ++n) {
        // The number comes from the place in sources, so a source without excerpts leaves a gap
        // (R1, R3) instead of shifting the later ones.
        const QString label = u"[R"_s + QString::number(n + 1) + u' ';
        QStringList parts;
        for (const AskExcerpt& e : excerpts) {
            if (e.recording != sources[n].id)
                continue;
            QStringList lines;
            for (const AskLine& l : e.lines)
                lines.append(label + Transcript::stamp(l.start) + u"] "_s + l.text);
            parts.append(lines.join(u'\n'));
        }
        if (parts.isEmpty())
            continue;
        // The ellipsis line marks where passages between two runs were left out.
        blocks.append(header(int(n + 1), sources[n], english) + u'\n' + parts.join(u"\n…\n"_s));
    }
    return blocks.join(u"\n\n"_s);
}

}  // namespace AskAll
