#pragma once

#include "ask/AskIndex.h"

#include <QHash>
#include <QString>

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class SearchIndex;

// A recording's passages: held in memory, or read from a mapped index file (the
// ask index kept in the cache folder) as they are asked for, so that a library's
// passages need not all sit in memory. Copies share their passages.
class AskPassages {
public:
    AskPassages() = default;
    AskPassages(std::vector<AskPassage> passages);  // NOLINT: held, as a list converts
    AskPassages(std::shared_ptr<const SearchIndex> index, size_t record);

    size_t size() const;
    bool empty() const { return size() == 0; }
    AskPassage operator[](size_t i) const;
    QString text(size_t i) const;  // operator[](i).text()
    std::vector<AskPassage> toVector() const;
    operator std::vector<AskPassage>() const { return toVector(); }  // NOLINT
    // Held only: a stored list is first copied into memory.
    void push_back(AskPassage passage);

    // Where the passages are stored; none for held ones.
    const std::shared_ptr<const SearchIndex>& index() const { return index_; }
    size_t record() const { return record_; }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = AskPassage;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = AskPassage;
        const_iterator(const AskPassages* of, size_t at) : of_(of), at_(at) {}
        AskPassage operator*() const { return (*of_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }

    private:
        const AskPassages* of_;
        size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool operator==(const AskPassages& o) const;  // the same passages, wherever they are

private:
    std::shared_ptr<const std::vector<AskPassage>> held_;
    std::shared_ptr<const SearchIndex> index_;
    size_t record_ = 0;
};

// A recording's passage vectors, one row per passage, all of one length: packed in
// memory, or mapped from its ask-vectors.bin. Each row's sum of squares is worked out
// once, in the order the cosine sums it, so cosines come out as AskRank::cosine gives them.
class AskVectors {
public:
    AskVectors(const std::vector<std::vector<float>>& rows);  // NOLINT: a short row is padded with zeros
    // Exactly count × dim little-endian 32-bit floats, or nothing.
    static std::optional<AskVectors> map(const QString& path, int count, int dim);

    size_t size() const;
    int dim() const;
    const float* row(size_t i) const;
    std::vector<std::vector<float>> rows() const;
    bool mapped() const;

    // The cosine of the query with each row, into out[first + i]; 0 for a zero norm or
    // another length, as AskRank::cosine.
    void cosines(const std::vector<float>& query, std::vector<double>& out, size_t first) const;

    bool operator==(const AskVectors& o) const;
    bool operator==(const std::vector<std::vector<float>>& o) const { return rows() == o; }

private:
    struct Data;
    explicit AskVectors(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
    std::shared_ptr<const Data> d_;
};

// The passage index of one recording as the ask-all state keeps it in memory;
// row i of the vectors belongs to passage i.
struct AskCached {
    QString fingerprint;
    AskPassages passages;
    std::optional<AskVectors> vectors;
    // What the passages were made from (the transcript files' stamps, the rules and the
    // title), so that a refresh knows them current without reading; empty when unknown.
    QString source;

    // Equal fingerprints, passages and vectors, wherever they are kept.
    bool operator==(const AskCached& o) const
    {
        return fingerprint == o.fingerprint && passages == o.passages && vectors == o.vectors;
    }
};
using AskCache = QHash<QString, AskCached>;
