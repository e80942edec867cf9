#pragma once

#include "search/TermCounts.h"

#include <QString>
#include <QStringList>

#include <vector>

// BM25 (k1 1.2, b 0.75) over a list of documents. Document frequencies are counted
// for the query's tokens only, which gives the same scores as a full table. Each
// term scores idf × repeats × tf × (k1 + 1) / (tf + k1 × (1 − b + b × length / average)),
// with idf = ln((N − df + 0.5) / (df + 0.5) + 1): the tool server counts a word the
// query repeats once, asking all recordings weighs it by its repeats.
class BM25 {
public:
    static constexpr double k1 = 1.2;
    static constexpr double b = 0.75;
    enum class Repeats { once, weighed };

    // A distinct query token with the number of times it counts.
    struct Term {
        quint64 key = 0;
        int repeats = 1;
    };
    // The distinct tokens in the order they first occur.
    static std::vector<Term> terms(const QStringList& tokens, Repeats repeats);

    static double idf(double documents, double frequency);
    static double score(double idf, int repeats, int tf, double length, double average)
    {
        return idf * double(repeats) * double(tf) * 2.2 / (double(tf) + 1.2 * (0.25 + 0.75 * length / average));
    }
    // The mean length, at least 1; 1 without documents.
    static double average(double totalLength, size_t documents);

    explicit BM25(const QStringList& documents);
    // Documents counted earlier; they must outlive the index.
    explicit BM25(std::vector<const TermCounts*> documents);

    double average() const { return average_; }
    // One score per document in the order given; 0 for a document that shares no token.
    std::vector<double> scores(const QString& query) const;  // each word once
    std::vector<double> scores(const QStringList& tokens, Repeats repeats) const;

private:
    void measure();

    std::vector<TermCounts> own_;
    std::vector<const TermCounts*> documents_;
    double average_ = 1.0;
};
