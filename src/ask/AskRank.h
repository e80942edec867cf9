#pragma once

#include "search/TermCounts.h"

#include <QHash>
#include <QtGlobal>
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

// The keyword statistics of one list of docs, over Tokens::tokens of each text.
// Document frequencies and idf are worked out for the tokens asked about, which
// gives the same scores as a table of all tokens.
struct AskCorpus {
    std::vector<AskDoc> docs;
    std::vector<TermCounts> counts;  // per doc, with its length
    double average = 1;              // mean length, at least 1

    int documentFrequency(const QString& token) const;
    // ln((N − df + 0.5) / (df + 0.5) + 1), always positive.
    double idf(const QString& token) const;
};

namespace AskIndex {
AskCorpus corpus(const std::vector<AskDoc>& docs);
}

// Rankings are lists of doc indices, best first. Pure functions.
namespace AskRank {

inline constexpr double fusionK = 60;

// BM25 (k1 1.2, b 0.75) with each term weighted by how often the query repeats it.
std::vector<double> bm25(const QStringList& query, const AskCorpus& corpus);
// The same scores over counts made beforehand, one per doc.
std::vector<double> bm25(const QStringList& query, const std::vector<const TermCounts*>& counts);
// The indices scoring above 0, highest first, equal scores by lower index.
std::vector<int> ranked(const std::vector<double>& scores);
// In single precision; 0 for empty or unequal lengths or a zero norm.
float cosine(const std::vector<float>& a, const std::vector<float>& b);
// Reciprocal-rank fusion: 1/(k + position) summed over the lists; indices at or past count are ignored.
std::vector<int> fuse(const std::vector<std::vector<int>>& rankings, int count, double k = fusionK);
// Walks the ranking, at most perRecording docs of one recording and limit in all.
std::vector<int> pick(const std::vector<int>& ranking, const std::vector<AskDoc>& docs, int perRecording, int limit);

}  // namespace AskRank
