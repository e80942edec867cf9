#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// One passage to rank: its recording, its index there, and the text to score.
struct AskDoc {
    QString recording;
    int passage = 0;
    QString text;
    bool operator==(const AskDoc&) const = default;
};

// The keyword statistics of one list of docs, over AskIndex::tokens of each text.
struct AskCorpus {
    std::vector<AskDoc> docs;
    std::vector<QHash<QString, int>> counts;
    std::vector<int> lengths;
    double average = 1;
    QHash<QString, double> idf;
};

namespace AskIndex {
AskCorpus corpus(const std::vector<AskDoc>& docs);
}

// Rankings are lists of doc indices, best first. Pure functions.
namespace AskRank {

inline constexpr double fusionK = 60;

// BM25 (k1 1.2, b 0.75) with each term weighted by how often the query repeats it.
// The tool server's search (mcp/BM25) counts a repeated query word once: the two
// rules differ, so each keeps its own scorer.
std::vector<double> bm25(const QStringList& query, const AskCorpus& corpus);
// The indices scoring above 0, highest first, equal scores by lower index.
std::vector<int> ranked(const std::vector<double>& scores);
// In single precision; 0 for empty or unequal lengths or a zero norm.
float cosine(const std::vector<float>& a, const std::vector<float>& b);
// Reciprocal-rank fusion: 1/(k + position) summed over the lists; indices at or past count are ignored.
std::vector<int> fuse(const std::vector<std::vector<int>>& rankings, int count, double k = fusionK);
// Walks the ranking, at most perRecording docs of one recording and limit in all.
std::vector<int> pick(const std::vector<int>& ranking, const std::vector<AskDoc>& docs, int perRecording, int limit);

}  // namespace AskRank
