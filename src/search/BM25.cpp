/*
 * Ranks documents against a query by adding up one score per distinct term. Both constructors end
 * in measure, which fixes the average length that scores later divides by, so documents must not
 * change length afterwards. The query is reduced by terms to keys, and each key is looked up in
 * every document through the pointers in documents_.
 */
#include "search/BM25.h"

#include "search/Tokens.h"

#include <QHash>

#include <algorithm>
#include <cmath>

std::vector<BM25::Term> BM25::terms(const QStringList& tokens, Repeats repeats)
{
    std::vector<Term> out;
    // Maps a token to its place in out, which keeps first-occurrence order: "a b a" gives a twice
    // and b once when weighed, one each otherwise.
    QHash<QString, size_t> at;
    for (const QString& t : tokens) {
        const auto found = at.constFind(t);
        if (found == at.cend()) {
            at.insert(t, out.size());
            out.push_back({TermCounts::key(t), 1});
        } else if (repeats == Repeats::weighed) {
            ++out[*found].repeats;
        }
    }
    return out;
}

double BM25::idf(double documents, double frequency)
{
    // The added 1 keeps the logarithm above zero even for a term found in every document; 2 of 10
    // gives ln 4.4, about 1.48.
    return std::log((documents - frequency + 0.5) / (frequency + 0.5) + 1);
}

double BM25::average(double totalLength, size_t documents)
{
    // The floor of 1 keeps score from dividing by zero when all documents are empty.
    return documents == 0 ? 1.0 : std::max(totalLength / double(documents), 1.0);
}

BM25::BM25(const QStringList& documents)
{
    own_.reserve(size_t(documents.size()));
    for (const QString& d : documents)
        own_.push_back(TermCounts::of(d));
    // Pointers are taken only once own_ is full, so no growth can move what they point at.
    for (const TermCounts& d : own_)
        documents_.push_back(&d);
    measure();
}

BM25::BM25(std::vector<const TermCounts*> documents) : documents_(std::move(documents)) { measure(); }

void BM25::measure()
{
    double sum = 0;
    for (const TermCounts* d : documents_)
        sum += d->length;
    average_ = average(sum, documents_.size());
}

std::vector<double> BM25::scores(const QString& query) const { return scores(Tokens::tokens(query), Repeats::once); }

std::vector<double> BM25::scores(const QStringList& tokens, Repeats repeats) const
{
    std::vector<double> out(documents_.size(), 0.0);
    const double n = double(documents_.size());
    std::vector<std::pair<size_t, int>> hits;
    for (const Term& term : terms(tokens, repeats)) {
        // All matches are gathered before any is scored, because their number is the document
        // frequency that idf needs.
        hits.clear();
        for (size_t i = 0; i < documents_.size(); ++i) {
            if (const int tf = documents_[i]->count(term.key); tf > 0)
                hits.emplace_back(i, tf);
        }
        if (hits.empty())
            continue;
        const double weight = idf(n, double(hits.size()));
        for (const auto& [i, tf] : hits)
            out[i] += score(weight, term.repeats, tf, documents_[i]->length, average_);
    }
    return out;
}
