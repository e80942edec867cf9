/*
 * Joins records from stored indexes and from memory into one run of positions and ranks them
 * together. The add methods append a part that starts at size_, then grow size_ and the total
 * length, so parts stay sorted by first position. place() leans on that order to turn a position
 * back into a part and an offset, and passage() reads the text from there. Parts keep pointers, so
 * the indexes, records and counts handed in must outlive the corpus.
 */
#include "search/IndexCorpus.h"

#include <algorithm>

void IndexCorpus::addStored(const SearchIndex& index, size_t record)
{
    auto s = std::find_if(stored_.begin(), stored_.end(), [&](const Stored& e) { return e.index == &index; });
    // An index gets one entry however many of its records are added, so scores() reads its
    // postings once per token; -1 marks records not added.
    if (s == stored_.end())
        s = stored_.insert(stored_.end(), {&index, std::vector<qint64>(index.recordCount(), -1)});
    const size_t count = index.docCount(record);
    s->partOfRecord[record] = qint64(parts_.size());
    parts_.push_back({&index, record, nullptr, nullptr, size_, count});
    size_ += count;
    totalLength_ += index.totalLength(record);
}

void IndexCorpus::addHeld(const IndexRecord& record)
{
    // A document needs both a passage and counts: 3 passages with 2 counts give 2 positions.
    const size_t count = std::min(record.passages.size(), record.counts.size());
    parts_.push_back({nullptr, 0, &record, &record.counts, size_, count});
    anyHeld_ = true;
    size_ += count;
    for (size_t k = 0; k < count; ++k)
        totalLength_ += record.counts[k].length;
}

void IndexCorpus::addCounts(const std::vector<TermCounts>& counts)
{
    parts_.push_back({nullptr, 0, nullptr, &counts, size_, counts.size()});
    anyHeld_ = true;
    size_ += counts.size();
    for (const TermCounts& c : counts)
        totalLength_ += c.length;
}

IndexCorpus::Place IndexCorpus::place(size_t position) const
{
    // The last part starting at or before `position` holds it, which also passes over empty parts:
    // with parts starting at 0, 3 and 3, position 3 falls in the third. `position` must be below
    // size().
    const auto it = std::upper_bound(parts_.begin(), parts_.end(), position,
                                     [](size_t p, const Part& part) { return p < part.first; });
    const size_t part = size_t(it - parts_.begin()) - 1;
    return {part, position - parts_[part].first};
}

TextPassage IndexCorpus::passage(size_t position) const
{
    const Place at = place(position);
    const Part& part = parts_[at.part];
    if (part.index)
        return part.index->passage(part.index->firstDoc(part.record) + at.doc);
    return part.held ? part.held->passages[at.doc] : TextPassage{};
}

std::vector<double> IndexCorpus::scores(const QStringList& tokens, BM25::Repeats repeats,
                                        std::vector<const SearchIndex*>* damaged) const
{
    std::vector<double> out(size_, 0.0);
    const double n = double(size_);
    const double average = BM25::average(double(totalLength_), size_);
    std::vector<std::pair<size_t, int>> hits;  // position, count
    std::vector<int> lengths;
    for (const BM25::Term& term : BM25::terms(tokens, repeats)) {
        hits.clear();
        lengths.clear();
        for (const Stored& s : stored_) {
            const bool intact = s.index->postings(term.key, [&](size_t doc, int count) {
                const size_t record = s.index->recordOf(doc);
                const qint64 part = s.partOfRecord[record];
                if (part < 0 || count <= 0)
                    return;
                // From the index's numbering to the corpus's: document 42 of a record starting at
                // 40, whose part starts at 10, is position 12.
                hits.emplace_back(parts_[size_t(part)].first + (doc - s.index->firstDoc(record)), count);
                lengths.push_back(s.index->length(doc));
            });
            if (!intact && damaged && std::find(damaged->begin(), damaged->end(), s.index) == damaged->end())
                damaged->push_back(s.index);
        }
        if (anyHeld_)
            for (const Part& part : parts_) {
                if (!part.counts)
                    continue;
                for (size_t k = 0; k < part.count; ++k)
                    if (const int count = (*part.counts)[k].count(term.key); count > 0) {
                        hits.emplace_back(part.first + k, count);
                        lengths.push_back((*part.counts)[k].length);
                    }
            }
        if (hits.empty())
            continue;
        // The number of hits is the document frequency, so the weight isn't known until stored and
        // held parts have both been searched.
        const double idf = BM25::idf(n, double(hits.size()));
        for (size_t i = 0; i < hits.size(); ++i)
            out[hits[i].first] += BM25::score(idf, term.repeats, hits[i].second, lengths[i], average);
    }
    return out;
}
