#include "ask/AskIndexRefresh.h"

#include "ask/AskIndexFiles.h"
#include "ask/SearchEmbedder.h"
#include "base/Background.h"

#include <QFile>
#include <QSet>

namespace AskIndexRefresh {

QCoro::Task<> refresh(AskCache* cache, std::vector<Recording> recordings, QString vectorModel)
{
    QSet<QString> present;
    for (const Recording& r : recordings) {
        present.insert(r.id);
        const QString fp = AskIndex::fingerprint(r.paragraphs, r.title);
        if (const auto it = cache->constFind(r.id); it != cache->constEnd() && it->fingerprint == fp)
            continue;
        if (const auto stored = AskIndexFiles::read(r.folder); stored && stored->fingerprint == fp) {
            AskCached entry{fp, stored->passages, std::nullopt};
            if (stored->vectorModel == vectorModel && stored->vectorDim)
                entry.vectors = AskIndexFiles::readVectors(r.folder, int(stored->passages.size()), *stored->vectorDim);
            cache->insert(r.id, std::move(entry));
            continue;
        }
        AskIndexFile file{AskIndexFile::currentVersion, fp, AskIndex::passages(r.paragraphs), {}, {}};
        cache->insert(r.id, AskCached{fp, file.passages, std::nullopt});
        const QString folder = r.folder;
        auto writing = inBackground([file, folder] {
            AskIndexFiles::write(file, folder);
            QFile::remove(AskIndexFiles::vectorsURL(folder));  // a missing file is fine
        });
        co_await std::move(writing);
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
        const QString fingerprint = it->fingerprint;
        const std::vector<AskPassage> passages = it->passages;
        QStringList inputs;
        for (const AskPassage& p : passages)
            inputs.append(*title + u'\n' + p.text());
        auto embedding = embedder.embed(inputs);
        std::vector<std::vector<float>> vectors = co_await std::move(embedding);
        const auto now = cache->find(r.id);
        if (now == cache->end() || now->fingerprint != fingerprint || vectors.size() != passages.size())
            continue;
        // Rows of unequal length would not fit the file's fixed rows: such vectors are not kept.
        const size_t dim = vectors.front().size();
        if (dim == 0 || std::any_of(vectors.begin(), vectors.end(), [&](const auto& v) { return v.size() != dim; }))
            continue;
        now->vectors = vectors;
        AskIndexFile file{AskIndexFile::currentVersion, fingerprint, passages, vectorModel, int(dim)};
        const QString folder = r.folder;
        auto writing = inBackground([file, folder, vectors] {
            AskIndexFiles::writeVectors(vectors, folder);
            AskIndexFiles::write(file, folder);
        });
        co_await std::move(writing);
        if (stored)
            stored(position);
    }
}

}  // namespace AskIndexRefresh
