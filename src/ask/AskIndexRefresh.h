#pragma once

#include "ask/AskIndex.h"
#include "library/TranscriptParagraph.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class SearchEmbedder;

// The passage index of one recording as the ask-all state keeps it in memory;
// row i of the vectors belongs to passage i.
struct AskCached {
    QString fingerprint;
    std::vector<AskPassage> passages;
    std::optional<std::vector<std::vector<float>>> vectors;
    bool operator==(const AskCached&) const = default;
};
using AskCache = QHash<QString, AskCached>;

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
