#pragma once

#include "search/BM25.h"
#include "search/SearchIndex.h"

#include <QStringList>

#include <vector>

// The documents of one ranking, whole records in corpus order, each record read from
// a stored index (there may be several) or held in memory. Scores are those of BM25
// over the same documents made afresh: document frequencies and the average length
// cover these records only.
class IndexCorpus {
public:
    void addStored(const SearchIndex& index, size_t record);
    void addHeld(const IndexRecord& record);
    // Documents known by their counts alone (no passages to hand back).
    void addCounts(const std::vector<TermCounts>& counts);

    size_t size() const { return size_; }

    // Where a corpus position lies: the part (in the order added) and the document in its record.
    struct Place {
        size_t part = 0;
        size_t doc = 0;
    };
    Place place(size_t position) const;
    size_t count(size_t part) const { return parts_[part].count; }  // its documents
    TextPassage passage(size_t position) const;

    // One score per position; 0 for a document that shares no token with the query.
    // A stored index whose postings failed their check goes into `damaged` (when given):
    // the scores are then not to be trusted.
    std::vector<double> scores(const QStringList& tokens, BM25::Repeats repeats,
                               std::vector<const SearchIndex*>* damaged = nullptr) const;

private:
    struct Part {
        const SearchIndex* index = nullptr;  // where its record is stored
        size_t record = 0;
        const IndexRecord* held = nullptr;   // or in memory
        const std::vector<TermCounts>* counts = nullptr;  // held: its documents' counts
        size_t first = 0;                    // its first position
        size_t count = 0;
    };
    struct Stored {
        const SearchIndex* index;
        std::vector<qint64> partOfRecord;  // -1 when not in the corpus
    };
    std::vector<Part> parts_;
    std::vector<Stored> stored_;
    bool anyHeld_ = false;
    size_t size_ = 0;
    qint64 totalLength_ = 0;
};
