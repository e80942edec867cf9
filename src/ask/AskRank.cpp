#include "ask/AskRank.h"

#include "ask/AskIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace AskIndex {

AskCorpus corpus(const std::vector<AskDoc>& docs)
{
    AskCorpus c;
    c.docs = docs;
    QHash<QString, int> df;
    qint64 total = 0;
    for (const AskDoc& d : docs) {
        QHash<QString, int> counts;
        int length = 0;
        for (const QString& t : tokens(d.text)) {
            ++counts[t];
            ++length;
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            ++df[it.key()];
        c.counts.push_back(std::move(counts));
        c.lengths.push_back(length);
        total += length;
    }
    const double n = double(docs.size());
    c.average = docs.empty() ? 1.0 : std::max(double(total) / n, 1.0);
    for (auto it = df.cbegin(); it != df.cend(); ++it)
        c.idf.insert(it.key(), std::log((n - it.value() + 0.5) / (it.value() + 0.5) + 1));
    return c;
}

}  // namespace AskIndex

namespace AskRank {

std::vector<double> bm25(const QStringList& query, const AskCorpus& corpus)
{
    QHash<QString, int> qtf;
    QStringList distinct;
    for (const QString& t : query)
        if (qtf[t]++ == 0)
            distinct.append(t);
    std::vector<double> out(corpus.docs.size(), 0.0);
    for (size_t d = 0; d < corpus.docs.size(); ++d) {
        double score = 0;
        const double norm = 1.2 * (0.25 + 0.75 * corpus.lengths[d] / corpus.average);
        for (const QString& t : distinct) {
            const int tf = corpus.counts[d].value(t);
            if (tf == 0)
                continue;
            score += corpus.idf.value(t) * qtf.value(t) * tf * 2.2 / (tf + norm);
        }
        out[d] = score;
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
