#include "ask/AskRank.h"

#include "ask/AskIndex.h"
#include "search/BM25.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

int AskCorpus::documentFrequency(const QString& token) const
{
    const quint64 k = TermCounts::key(token);
    int df = 0;
    for (const TermCounts& c : counts)
        df += c.count(k) > 0 ? 1 : 0;
    return df;
}

double AskCorpus::idf(const QString& token) const { return BM25::idf(double(docs.size()), documentFrequency(token)); }

namespace AskIndex {

AskCorpus corpus(const std::vector<AskDoc>& docs)
{
    AskCorpus c;
    c.docs = docs;
    c.counts.resize(docs.size());
    // Docs are counted side by side; each thread fills its own slots.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const size_t chunk = std::max<size_t>(256, (docs.size() + threads - 1) / threads);
    std::vector<std::thread> workers;
    for (size_t from = 0; from < docs.size(); from += chunk)
        workers.emplace_back([&c, &docs, from, to = std::min(docs.size(), from + chunk)] {
            for (size_t i = from; i < to; ++i)
                c.counts[i] = TermCounts::of(docs[i].text);
        });
    for (std::thread& w : workers)
        w.join();
    double total = 0;
    for (const TermCounts& t : c.counts)
        total += t.length;
    c.average = BM25::average(total, docs.size());
    return c;
}

}  // namespace AskIndex

namespace AskRank {

std::vector<double> bm25(const QStringList& query, const AskCorpus& corpus)
{
    std::vector<const TermCounts*> counts;
    counts.reserve(corpus.counts.size());
    for (const TermCounts& c : corpus.counts)
        counts.push_back(&c);
    return bm25(query, counts);
}

std::vector<double> bm25(const QStringList& query, const std::vector<const TermCounts*>& counts)
{
    return BM25(counts).scores(query, BM25::Repeats::weighed);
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
