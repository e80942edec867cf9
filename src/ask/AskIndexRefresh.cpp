/*
 * Decides which recordings need their passages cut again and supplies the entries, counts and
 * vectors that belong to them. There are two routes: prepare compares source strings and hands its
 * findings back without touching the cache, while refresh compares fingerprints and edits the
 * cache in place. Both end in entryFor when neither the cache nor a stored index has a match.
 * addVectors works on entries already cached, so one of the routes has to fill the cache first. It
 * finds its entry again after waiting, since the cache may have changed by then.
 */
#include "ask/AskIndexRefresh.h"

#include "app/model/AppModel.h"
#include "ask/AskIndexFiles.h"
#include "ask/AskStore.h"
#include "ask/SearchEmbedder.h"
#include "base/Background.h"
#include "search/SearchIndex.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace AskIndexRefresh {

QString rulesDigest(const std::vector<ReplacementRule>& rules)
{
    // Control bytes close each level: 0x1f after a find string, 0x1e after the list, 0x1d after
    // the rule. Without them the find lists {"ab"} and {"a", "b"} would hash alike. The order of
    // the rules counts too, so reordering them gives another digest.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const ReplacementRule& r : rules) {
        for (const QString& f : r.find) {
            hash.addData(f.toUtf8());
            hash.addData(QByteArrayView("\x1f", 1));
        }
        hash.addData(QByteArrayView("\x1e", 1));
        hash.addData(r.replacement.toUtf8());
        hash.addData(QByteArrayView("\x1d", 1));
    }
    // Sixteen hex digits are the first 8 of the hash's 20 bytes.
    return QString::fromLatin1(hash.result().toHex().left(16));
}

QString source(const SessionStore& library, const QString& id, const QString& rulesDigest, const QString& title)
{
    // An empty stamp makes the whole source empty, which prepare never takes as unchanged.
    const QString files = AppModel::transcriptFilesStamp(library, id);
    return files.isEmpty() ? QString() : files + u'|' + rulesDigest + u'|' + title;
}

std::vector<TermCounts> counts(const QString& title, const AskPassages& passages)
{
    // Result i belongs to passage i, so the order must stay that of the passages.
    std::vector<TermCounts> out;
    out.reserve(passages.size());
    for (size_t i = 0; i < passages.size(); ++i)
        out.push_back(TermCounts::of(title + u' ' + passages.text(i)));
    return out;
}

AskCached entryFor(const QString& fingerprint, const std::vector<TranscriptParagraph>& paragraphs, const QString& folder,
                   const QString& vectorModel)
{
    // A stored index with another fingerprint was cut from other text or another title, so nothing
    // of it is reused.
    if (const auto stored = AskIndexFiles::read(folder); stored && stored->fingerprint == fingerprint) {
        AskCached entry{fingerprint, stored->passages, std::nullopt, {}};
        // Passages stay usable when their vectors came from another model. The entry then has no
        // vectors, and addVectors makes them anew. The expected row count is the number of
        // passages.
        if (stored->vectorModel == vectorModel && stored->vectorDim)
            entry.vectors =
                AskVectors::map(AskIndexFiles::vectorsURL(folder), int(stored->passages.size()), *stored->vectorDim);
        return entry;
    }
    AskIndexFile file{AskIndexFile::currentVersion, fingerprint, AskIndex::passages(paragraphs), {}, {}};
    AskIndexFiles::write(file, folder);
    // The old rows belong to the passages just replaced. The index written above names no vector
    // model until addVectors writes it again.
    QFile::remove(AskIndexFiles::vectorsURL(folder));  // a missing file is fine
    return AskCached{fingerprint, std::move(file.passages), std::nullopt, {}};
}

Prepared prepare(const std::vector<Source>& sources, const AskCache& cache, std::shared_ptr<const SearchIndex> store,
                 const QString& storePath, const SessionStore& library, const std::vector<ReplacementRule>& rules,
                 const QString& vectorModel, const QString& partFolder, size_t partDocs)
{
    Prepared out;
    if (!store && !storePath.isEmpty())
        store = AskStore::open(storePath);
    out.store = store;
    // Maps each recording's key to its row in the stored index.
    QHash<QString, size_t> stored;
    if (store)
        for (size_t r = 0; r < store->recordCount(); ++r)
            stored.insert(store->key(r), r);
    const QString rules_ = rulesDigest(rules);
    // Passages read, waiting for their part; they stay held when it cannot be written.
    std::vector<IndexRecord> pending;
    size_t pendingDocs = 0;
    const auto flush = [&] {
        if (pending.empty())
            return;
        // The entries were inserted with empty passages when they were queued, and get them here.
        // Each record is checked against the part by position and key. One that does not match, or
        // a part that could not be written, falls back to passages and counts held in memory.
        const std::shared_ptr<const SearchIndex> part = AskStore::writePart(partFolder, pending);
        for (size_t r = 0; r < pending.size(); ++r) {
            AskCached& e = out.entries[pending[r].key];
            if (part && r < part->recordCount() && part->key(r) == pending[r].key) {
                e.passages = AskPassages(part, r);
            } else {
                e.passages = AskPassages(std::vector<AskPassage>(pending[r].passages));
                out.counts.insert(pending[r].key, std::move(pending[r].counts));
            }
        }
        pending.clear();
        pendingDocs = 0;
    };
    for (const Source& s : sources) {
        // Noted before the early exits below, so that skipped recordings also count as listed when
        // storeHasOthers is worked out.
        out.listed.insert(s.id);
        const QString before = source(library, s.id, rules_, s.title);
        const auto current = cache.constFind(s.id);
        // The test for an empty source matters: two empty ones would compare equal and pass for
        // unchanged.
        if (current != cache.cend() && !before.isEmpty() && current->source == before)
            continue;  // nothing it is made from changed
        if (const auto r = stored.constFind(s.id); r != stored.cend())
            if (std::optional<AskCached> e = AskStore::entry(store, *r, before, s.folder, vectorModel)) {
                out.entries.insert(s.id, std::move(*e));
                continue;
            }
        const auto transcript = AppModel::readTranscript(library, s.id, rules);
        ++out.read;
        // Changed while it was read: the next refresh reads it again.
        const QString after = source(library, s.id, rules_, s.title);
        // An entry with an empty source fails the unchanged test next time, which is what brings
        // on the second read.
        const QString made = after == before ? before : QString();
        const QString fp = AskIndex::fingerprint(transcript->readable, s.title);
        // The source can change while the text does not, for example when a transcript file is
        // saved again with the same content. The cached entry then stays, vectors included, and
        // only its source is renewed.
        AskCached entry = current != cache.cend() && current->fingerprint == fp
                              ? *current
                              : entryFor(fp, transcript->readable, s.folder, vectorModel);
        entry.source = made;
        // Only passages held in memory need counts or a part; those backed by an index are
        // inserted as they are.
        if (!entry.passages.index() && !entry.passages.empty()) {
            if (!partFolder.isEmpty()) {
                pending.push_back({s.id, entry.fingerprint.toLatin1(), {}, entry.passages.toVector(),
                                   counts(s.title, entry.passages), {}});
                // The limit is checked after a whole recording is added, so a part can exceed it.
                // With partDocs 4000 and recordings of 1500 passages, the third brings 4500 and
                // triggers the flush.
                pendingDocs += entry.passages.size();
                entry.passages = {};
                // Has to come before flush, which looks the entry up by key to give it its
                // passages.
                out.entries.insert(s.id, std::move(entry));
                if (pendingDocs >= partDocs)
                    flush();
                continue;
            }
            out.counts.insert(s.id, counts(s.title, entry.passages));
        }
        out.entries.insert(s.id, std::move(entry));
    }
    // Writes the last part, which usually stays below partDocs.
    flush();
    for (auto it = stored.cbegin(); it != stored.cend() && !out.storeHasOthers; ++it)
        out.storeHasOthers = !out.listed.contains(it.key());
    return out;
}

QCoro::Task<> refresh(AskCache* cache, std::vector<Recording> recordings, QString vectorModel)
{
    // Filled for unchanged recordings as well, since the final loop erases every cached key that
    // is not in it.
    QSet<QString> present;
    for (const Recording& r : recordings) {
        present.insert(r.id);
        const QString fp = AskIndex::fingerprint(r.paragraphs, r.title);
        if (const auto it = cache->constFind(r.id); it != cache->constEnd() && it->fingerprint == fp)
            continue;
        // The lambda owns copies, so the background work does not depend on the cache or on this
        // coroutine's variables.
        auto making = inBackground([fp, r, vectorModel] { return entryFor(fp, r.paragraphs, r.folder, vectorModel); });
        AskCached entry = co_await std::move(making);
        cache->insert(r.id, std::move(entry));
    }
    for (auto it = cache->begin(); it != cache->end();)
        it = present.contains(it.key()) ? std::next(it) : cache->erase(it);
}

QCoro::Task<> addVectors(AskCache* cache, std::vector<Recording> recordings, SearchEmbedder embedder,
                         QString vectorModel, std::function<bool()> proceed, std::function<void(size_t)> stored,
                         std::function<std::optional<QString>(const QString&)> titleOf)
{
    for (size_t position = 0; position < recordings.size(); ++position) {
        const Recording& r = recordings[position];
        if (proceed && !proceed())
            co_return;
        const auto it = cache->constFind(r.id);
        if (it == cache->constEnd() || it->vectors || it->passages.empty())
            continue;
        const std::optional<QString> title = titleOf ? titleOf(r.id) : std::optional(r.title);
        if (!title)
            continue;
        // Copied before the wait, because a change to the cache meanwhile can leave the iterator
        // invalid.
        const QString fingerprint = it->fingerprint;
        const std::vector<AskPassage> passages = it->passages;
        QStringList inputs;
        for (const AskPassage& p : passages)
            inputs.append(*title + u'\n' + p.text());
        auto embedding = embedder.embed(inputs);
        std::vector<std::vector<float>> vectors = co_await std::move(embedding);
        const auto now = cache->find(r.id);
        // The entry may have been removed or cut again during embedding, and the vectors would
        // then describe old passages. Passages are not empty here, so equal sizes also mean there
        // is a first vector to measure.
        if (now == cache->end() || now->fingerprint != fingerprint || vectors.size() != passages.size())
            continue;
        // Rows of unequal length would not fit the file's fixed rows: such vectors are not kept.
        const size_t dim = vectors.front().size();
        if (dim == 0 || std::any_of(vectors.begin(), vectors.end(), [&](const auto& v) { return v.size() != dim; }))
            continue;
        // Set before the files are written, so the vectors can be used at once and even if writing
        // fails.
        now->vectors = AskVectors(vectors);
        AskIndexFile file{AskIndexFile::currentVersion, fingerprint, passages, vectorModel, int(dim)};
        const QString folder = r.folder;
        // The vectors go first and the index that names their model and length second. If the work
        // stops in between, the index does not yet point to the new rows.
        auto writing = inBackground([file, folder, vectors] {
            AskIndexFiles::writeVectors(vectors, folder);
            AskIndexFiles::write(file, folder);
        });
        co_await std::move(writing);
        // Once in their file, the vectors are read from there rather than kept in memory.
        if (auto mapped = AskVectors::map(AskIndexFiles::vectorsURL(folder), int(vectors.size()), int(dim)))
            if (const auto again = cache->find(r.id);
                again != cache->end() && again->fingerprint == fingerprint && again->vectors && *again->vectors == *mapped)
                again->vectors = std::move(*mapped);
        // Reached whether or not the file could be mapped, as the vectors are then still held in
        // memory.
        if (stored)
            stored(position);
    }
}

}  // namespace AskIndexRefresh
