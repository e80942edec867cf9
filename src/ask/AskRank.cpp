#include "ask/AskRank.h"

#include "ask/AskIndex.h"
#include "mcp/Tokens.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

int AskCorpus::Counts::count(quint64 token) const
{
    const auto it = std::lower_bound(tokens.begin(), tokens.end(), token);
    return it != tokens.end() && *it == token ? int(counts[size_t(it - tokens.begin())]) : 0;
}

quint64 AskCorpus::key(const QString& token)
{
    // A fixed seed: the same token has the same key in every doc and every run.
    return quint64(qHash(QStringView(token), size_t(0x9e3779b97f4a7c15ULL)));
}

int AskCorpus::documentFrequency(const QString& token) const
{
    const quint64 k = key(token);
    int df = 0;
    for (const Counts& c : counts)
        df += c.count(k) > 0 ? 1 : 0;
    return df;
}

double AskCorpus::idf(const QString& token) const
{
    const double n = double(docs.size());
    const double df = documentFrequency(token);
    return std::log((n - df + 0.5) / (df + 0.5) + 1);
}

namespace AskIndex {

namespace {

AskCorpus::Counts countsOf(const QString& text, int& length) { return counts(text, &length); }

}  // namespace

AskCorpus::Counts counts(const QString& text, int* length)
{
    std::vector<quint64> keys;
    Tokens::forEachToken(text, [&](const QString& t) { keys.push_back(AskCorpus::key(t)); });
    if (length)
        *length = int(keys.size());
    std::sort(keys.begin(), keys.end());
    AskCorpus::Counts out;
    for (const quint64 k : keys) {
        if (!out.tokens.empty() && out.tokens.back() == k) {
            ++out.counts.back();
        } else {
            out.tokens.push_back(k);
            out.counts.push_back(1);
        }
    }
    return out;
}

AskCorpus corpus(const std::vector<AskDoc>& docs)
{
    AskCorpus c;
    c.docs = docs;
    c.counts.resize(docs.size());
    c.lengths.resize(docs.size());
    // Docs are counted side by side; each thread fills its own slots.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const size_t chunk = std::max<size_t>(256, (docs.size() + threads - 1) / threads);
    std::vector<std::thread> workers;
    for (size_t from = 0; from < docs.size(); from += chunk)
        workers.emplace_back([&c, &docs, from, to = std::min(docs.size(), from + chunk)] {
            for (size_t i = from; i < to; ++i)
                c.counts[i] = countsOf(docs[i].text, c.lengths[i]);
        });
    for (std::thread& w : workers)
        w.join();
    const qint64 total = std::accumulate(c.lengths.begin(), c.lengths.end(), qint64(0));
    c.average = docs.empty() ? 1.0 : std::max(double(total) / double(docs.size()), 1.0);
    return c;
}

}  // namespace AskIndex

namespace AskRank {

std::vector<double> bm25(const QStringList& query, const AskCorpus& corpus)
{
    std::vector<const AskCorpus::Counts*> counts;
    counts.reserve(corpus.counts.size());
    for (const AskCorpus::Counts& c : corpus.counts)
        counts.push_back(&c);
    return bm25(query, counts, corpus.lengths);
}

std::vector<double> bm25(const QStringList& query, const std::vector<const AskCorpus::Counts*>& counts,
                         const std::vector<int>& lengths)
{
    QHash<QString, int> qtf;
    QStringList distinct;
    for (const QString& t : query)
        if (qtf[t]++ == 0)
            distinct.append(t);
    const double total = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    const double average = counts.empty() ? 1.0 : std::max(total / double(counts.size()), 1.0);
    std::vector<double> out(counts.size(), 0.0);
    for (const QString& t : distinct) {
        const quint64 k = AskCorpus::key(t);
        std::vector<std::pair<size_t, int>> hits;
        for (size_t d = 0; d < counts.size(); ++d)
            if (const int tf = counts[d]->count(k); tf > 0)
                hits.emplace_back(d, tf);
        if (hits.empty())
            continue;
        const double n = double(counts.size());
        const double df = double(hits.size());
        const double idf = std::log((n - df + 0.5) / (df + 0.5) + 1);
        for (const auto& [d, tf] : hits)
            out[d] += idf * qtf.value(t) * tf * 2.2 / (tf + 1.2 * (0.25 + 0.75 * lengths[d] / average));
    }
    return out;
}

namespace {

std::vector<int> byScore(const std::vector<double>& scores, const std::vector<int>& indices)
{
    std::vector<int> out = indices;
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        if (scores[size_t(a)] != scores[size_t(b)])
            return scores[size_t(a)] > scores[size_t(b)];
        return a < b;
    });
    return out;
}

}  // namespace

std::vector<int> ranked(const std::vector<double>& scores)
{
    std::vector<int> kept;
    for (size_t i = 0; i < scores.size(); ++i)
        if (scores[i] > 0)  // NaN fails this too
            kept.push_back(int(i));
    return byScore(scores, kept);
}

float cosine(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    float dot = 0, na = 0, nb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        na += a[i] * a[i];
        nb += b[i] * b[i];
    }
    if (!(na > 0) || !(nb > 0))
        return 0;
    return dot / (std::sqrt(na) * std::sqrt(nb));
}

std::vector<int> fuse(const std::vector<std::vector<int>>& rankings, int count, double k)
{
    std::vector<double> score(size_t(std::max(count, 0)), 0.0);
    std::vector<bool> seen(score.size(), false);
    for (const auto& ranking : rankings)
        for (size_t r = 0; r < ranking.size(); ++r) {
            const int i = ranking[r];
            if (i < 0 || i >= count)
                continue;
            score[size_t(i)] += 1.0 / (k + double(r));
            seen[size_t(i)] = true;
        }
    std::vector<int> indices;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i])
            indices.push_back(int(i));
    return byScore(score, indices);
}

std::vector<int> pick(const std::vector<int>& ranking, const std::vector<AskDoc>& docs, int perRecording, int limit)
{
    std::vector<int> out;
    QHash<QString, int> taken;
    for (const int i : ranking) {
        if (int(out.size()) >= limit)
            break;
        if (i < 0 || size_t(i) >= docs.size())
            continue;
        int& n = taken[docs[size_t(i)].recording];
        if (n >= perRecording)
            continue;
        out.push_back(i);
        ++n;
    }
    return out;
}

}  // namespace AskRank
