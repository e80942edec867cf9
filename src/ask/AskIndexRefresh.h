#pragma once

#include "ask/AskCached.h"
#include "ask/AskIndex.h"
#include "library/SessionStore.h"
#include "library/TranscriptParagraph.h"
#include "search/TermCounts.h"
#include "vocabulary/ReplacementRule.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SearchEmbedder;
class SearchIndex;

// Keeping each recording's passage index current: reused while the fingerprint of
// its readable paragraphs and title holds, read from ask-index.json when that
// matches, rebuilt otherwise. The files are only a speed-up: failures go unseen.
namespace AskIndexRefresh {

struct Recording {
    QString id;
    QString title;
    QString folder;
    std::vector<TranscriptParagraph> paragraphs;  // readable
};

// A recording as the library lists it, before anything of it is read.
struct Source {
    QString id;
    QString title;
    QString folder;
};
// What a preparation found: the entries that are new or changed, the keyword counts
// of those whose passages are held in memory, and the stored ask index it used.
struct Prepared {
    std::shared_ptr<const SearchIndex> store;
    QHash<QString, AskCached> entries;
    QHash<QString, std::vector<TermCounts>> counts;
    QSet<QString> listed;
    int read = 0;                 // transcripts read (the others' entries are the stored index's)
    bool storeHasOthers = false;  // the stored index holds recordings no longer listed
};
// What a recording's passages are made from: its transcript files' stamps, the
// replacement rules and the title.
QString source(const SessionStore& library, const QString& id, const QString& rulesDigest, const QString& title);
QString rulesDigest(const std::vector<ReplacementRule>& rules);

// The whole refresh of the passages, on any thread: a recording whose source is
// unchanged is left as it is, unread; one the stored ask index holds from the same
// source is taken from there (its passages mapped, its vectors mapped from
// ask-vectors.bin); the others are read, fingerprinted and taken from the cache or
// ask-index.json when it matches, or cut again (ask-index.json then written and
// ask-vectors.bin removed). `store` is opened from `storePath` when none is given.
// With a `partFolder`, the passages read go with their counts into parts written there
// about `partDocs` at a time (AskStore::writePart), so that a library read afresh is
// never held in memory whole; without one they are held, with their counts.
Prepared prepare(const std::vector<Source>& sources, const AskCache& cache, std::shared_ptr<const SearchIndex> store,
                 const QString& storePath, const SessionStore& library, const std::vector<ReplacementRule>& rules,
                 const QString& vectorModel, const QString& partFolder = {}, size_t partDocs = 4000);
// A recording's entry for a fingerprint its cache entry does not have: from ask-index.json
// when it matches (its vectors mapped when made by `vectorModel`), else cut afresh,
// with ask-index.json written and ask-vectors.bin removed. On any thread.
AskCached entryFor(const QString& fingerprint, const std::vector<TranscriptParagraph>& paragraphs, const QString& folder,
                   const QString& vectorModel);
// Title, a space and the text of each passage, counted.
std::vector<TermCounts> counts(const QString& title, const AskPassages& passages);

// Brings the cache up to date for the given recordings (none still being recorded)
// and forgets recordings no longer given. File writes run off this thread.
QCoro::Task<> refresh(AskCache* cache, std::vector<Recording> recordings, QString vectorModel);

// Vectors for every cached recording without them that has passages: the title,
// "\n" and the passage text embedded. A recording's vectors are kept only when there
// is one per passage, all of one length, and its fingerprint is unchanged meanwhile.
// `proceed` is asked before each recording (the vector step stops when a recording
// starts). `stored` is told the position of each recording whose vectors were kept;
// `titleOf` gives a recording's title at the moment it is embedded, none for one
// no longer listed (skipped). Throws what the embedder throws; what was stored before stays.
QCoro::Task<> addVectors(AskCache* cache, std::vector<Recording> recordings, SearchEmbedder embedder,
                         QString vectorModel, std::function<bool()> proceed = {},
                         std::function<void(size_t)> stored = {},
                         std::function<std::optional<QString>(const QString&)> titleOf = {});

}  // namespace AskIndexRefresh
