#pragma once

#include "search/Passages.h"
#include "search/TermCounts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A record as its owner hands it to the index: a key that names it (a folder), a
// stamp the owner compares to know it is current, data of the owner's own (`info`,
// read for every record when the file opens, and `data`, read only when asked for),
// and its documents, each a passage with its term counts.
struct IndexRecord {
    QString key;
    QByteArray stamp;
    QByteArray info;
    std::vector<TextPassage> passages;
    std::vector<TermCounts> counts;  // one per passage
    QByteArray data;

    qint64 totalLength() const;
};

// An inverted index of many records kept in one file: every record's documents
// with their lengths and passages, and for each token the documents that hold it.
// The file is mapped, not read, so opening it costs little and a search touches
// only the tokens it asks for. Written whole to a temporary file that replaces the
// old one; a file that is cut short or of another version does not open.
//
// Every part carries a CRC-32, checked before the part is first used: the header and
// the tables every search reads (records with their keys, stamps and infos, documents,
// token blocks) when the file opens, so a damaged one does not open; a record's
// passages and data (`intact`), and a block of 256 tokens with their postings
// (`postings`), when they are asked for. A part that fails says so and is never used;
// its owner makes it again from what it was made of. Writing a file from old ones
// checks what it copies: a damaged record is left out, damaged postings fail the write.
class SearchIndex {
public:
    static std::unique_ptr<SearchIndex> open(const QString& path);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // A new file from the records of `base` that `keep` accepts (in their order),
    // then `added`. False when it could not be written; the old file is then unchanged.
    static bool write(const QString& path, const SearchIndex* base, const std::function<bool(size_t)>& keep,
                      const std::vector<const IndexRecord*>& added);
    // The same from several old files, their records in the order of the files.
    struct Base {
        const SearchIndex* index = nullptr;
        std::function<bool(size_t)> keep;        // none: every record
        std::function<QByteArray(size_t)> info;  // a kept record's new info; none: as it was
    };
    static bool write(const QString& path, const std::vector<Base>& bases, const std::vector<const IndexRecord*>& added);

    size_t recordCount() const;
    QString key(size_t record) const;
    QByteArray stamp(size_t record) const;
    QByteArray info(size_t record) const;
    QByteArray data(size_t record) const;  // check `intact` first
    size_t firstDoc(size_t record) const;
    size_t docCount(size_t record) const;
    qint64 totalLength(size_t record) const;

    // Whether the record's passages and data are as written (checked once; safe from any thread).
    bool intact(size_t record) const;

    size_t docCount() const;
    size_t recordOf(size_t doc) const;
    int length(size_t doc) const;
    TextPassage passage(size_t doc) const;  // check `intact` of its record first

    // The documents that hold the token, ascending, each with its count. False, with
    // nothing taken, when the postings failed their check.
    bool postings(quint64 token, const std::function<void(size_t doc, int count)>& take) const;
    // Whether some part was found damaged.
    bool damaged() const;

    // Bytes of the file that a search may touch: for the benchmarks.
    qint64 fileSize() const;

private:
    SearchIndex() = default;
    struct Impl;
    std::unique_ptr<Impl> d;
};
