#pragma once

#include "ask/AskCached.h"
#include "search/SearchIndex.h"
#include "search/TermCounts.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The ask index of the whole library kept between runs in the user's cache folder
// (never in the library): each recording's passages with their keyword counts, the
// fingerprint and what it was made from, and whether its ask-vectors.bin holds its
// vectors. It is mapped, not read, so a start knows every recording's passages and
// counts without reading a transcript or an ask-index.json. Only a speed-up: a file
// that is missing, damaged or of another version is as good as none.
namespace AskStore {

// "orlatch/ask-<hash of the data root>.index" in the user's cache folder.
QString path(const QString& dataRoot);
std::shared_ptr<const SearchIndex> open(const QString& path);

// What a record keeps beside its passages.
struct Info {
    QString source;                      // AskCached::source
    std::optional<QString> vectorModel;  // when ask-vectors.bin holds its vectors
    std::optional<int> vectorDim;
    QByteArray vectorsStamp;             // that file's size, time and inode then (empty: none)
    QByteArray encoded() const;
    static std::optional<Info> decoded(const QByteArray& bytes);
};
// The stamp of ask-vectors.bin in a recording folder, as Info keeps it; empty when missing.
QByteArray vectorsStamp(const QString& folder);

// The cache's entry of a stored record when it is current: made from `source` and,
// for the vectors, from `vectorModel` with a vectors file that has not changed.
std::optional<AskCached> entry(const std::shared_ptr<const SearchIndex>& store, size_t record, const QString& source,
                               const QString& folder, const QString& vectorModel);

// One recording to write.
struct Written {
    QString id;
    QString folder;
    AskCached entry;
    const std::vector<TermCounts>* counts = nullptr;  // for passages held in memory; stored ones keep theirs
    QString vectorModel;
};
// A new file of the given recordings: an entry's passages stored in an index file (an
// earlier stored index, a part) are copied from there, held ones written with their
// counts. False when it could not be written.
bool write(const QString& path, const std::vector<Written>& recordings);

// A part: records written to a file of their own in `folder` and mapped, the file
// unlinked at once (it lasts while mapped); passages taken from a part are stored as
// any others. None when it could not be written.
std::shared_ptr<const SearchIndex> writePart(const QString& folder, const std::vector<IndexRecord>& records);

}  // namespace AskStore
