#pragma once

#include <QString>

#include <vector>

// One document's token counts, kept compactly: each distinct token as a 64-bit hash
// of its text (sorted), with its count, and the document's length in tokens. Two
// different tokens sharing a hash is as likely as 2^-64 a pair, so counts are exact
// in practice while no table of token texts has to be kept.
struct TermCounts {
    std::vector<quint64> tokens;
    std::vector<quint32> counts;
    int length = 0;  // tokens in the document, repeats included

    static TermCounts of(const QString& text);
    // The same token has the same key in every document, run and build.
    static quint64 key(const QString& token);
    int count(quint64 token) const;
    int count(const QString& token) const { return count(key(token)); }
    bool operator==(const TermCounts&) const = default;
};
