#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One document's token counts, kept compactly: each distinct token as a 64-bit hash
// of its text (sorted), with its count, and the document's length in tokens. Two
// different tokens sharing a hash is as likely as 2^-64 a pair, so counts are exact
// in practice while no table of token texts has to be kept.
struct DocumentCounts {
    std::vector<quint64> tokens;
    std::vector<quint32> counts;
    double length = 0;

    static DocumentCounts of(const QString& text);
    static quint64 key(const QString& token);
    int count(quint64 token) const;
};

// BM25 over a list of documents (k1 1.2, b 0.75). Document frequencies are counted
// for the query's tokens only, which gives the same scores as a full table.
// A word the query repeats counts once here; asking all recordings in the app
// (ask/AskRank) weighs each term by its repeats, so the two keep their own scorers.
class BM25 {
public:
    static constexpr double k1 = 1.2;
    static constexpr double b = 0.75;

    explicit BM25(const QStringList& documents);
    // Documents tokenized earlier; they must outlive the index.
    explicit BM25(std::vector<const DocumentCounts*> documents);

    double average() const { return average_; }
    // One score per document in the order given; 0 for a document that shares no token.
    std::vector<double> scores(const QString& query) const;

private:
    void measure();

    std::vector<DocumentCounts> own_;
    std::vector<const DocumentCounts*> documents_;
    double average_ = 1.0;
};
