#include "ask/AskStore.h"

#include "ask/AskIndexFiles.h"
#include "search/SearchIndex.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace AskStore {

QString path(const QString& dataRoot)
{
    const QByteArray name = QCryptographicHash::hash(dataRoot.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/orlatch/ask-"_s
           + QString::fromLatin1(name) + u".index"_s;
}

std::shared_ptr<const SearchIndex> open(const QString& path)
{
    return std::shared_ptr<const SearchIndex>(SearchIndex::open(path).release());
}

QByteArray Info::encoded() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << quint8(1) << source << bool(vectorModel) << vectorModel.value_or(QString()) << bool(vectorDim)
      << qint32(vectorDim.value_or(0)) << vectorsStamp;
    return out;
}

std::optional<Info> Info::decoded(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    quint8 form = 0;
    Info info;
    bool hasModel = false, hasDim = false;
    QString model;
    qint32 dim = 0;
    s >> form >> info.source >> hasModel >> model >> hasDim >> dim >> info.vectorsStamp;
    if (s.status() != QDataStream::Ok || form != 1)
        return std::nullopt;
    if (hasModel)
        info.vectorModel = model;
    if (hasDim)
        info.vectorDim = dim;
    return info;
}

QByteArray vectorsStamp(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(AskIndexFiles::vectorsURL(folder)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(quint64(st.st_ino));
}

std::optional<AskCached> entry(const std::shared_ptr<const SearchIndex>& store, size_t record, const QString& source,
                               const QString& folder, const QString& vectorModel)
{
    if (!store || record >= store->recordCount() || source.isEmpty())
        return std::nullopt;
    const std::optional<Info> info = Info::decoded(store->info(record));
    if (!info || info->source != source)
        return std::nullopt;
    // The vectors file as the record knew it (or its absence), unchanged since; else
    // ask-index.json tells what it holds.
    if (vectorsStamp(folder) != info->vectorsStamp)
        return std::nullopt;
    AskCached out{QString::fromLatin1(store->stamp(record)), AskPassages(store, record), std::nullopt, source};
    if (info->vectorModel != vectorModel || !info->vectorDim)
        return out;  // no vectors for this model
    out.vectors = AskVectors::map(AskIndexFiles::vectorsURL(folder), int(out.passages.size()), *info->vectorDim);
    if (!out.vectors)
        return std::nullopt;
    return out;
}

bool write(const QString& path, const std::vector<Written>& recordings)
{
    const auto infoOf = [](const Written& w) {
        Info info{w.entry.source, std::nullopt, std::nullopt, vectorsStamp(w.folder)};
        if (w.entry.vectors && w.entry.vectors->size() == w.entry.passages.size()) {
            if (!info.vectorsStamp.isEmpty()) {
                info.vectorModel = w.vectorModel;
                info.vectorDim = w.entry.vectors->dim();
            }
        }
        return info.encoded();
    };
    // The index files the stored passages come from, each with its records kept → their new info.
    std::vector<const SearchIndex*> files;
    std::vector<QHash<size_t, QByteArray>> kept;
    std::vector<IndexRecord> added;
    added.reserve(recordings.size());
    for (const Written& w : recordings) {
        if (w.entry.source.isEmpty())
            continue;  // not known to be current
        if (const SearchIndex* from = w.entry.passages.index().get()) {
            auto at = std::find(files.begin(), files.end(), from);
            if (at == files.end()) {
                files.push_back(from);
                kept.emplace_back();
                at = files.end() - 1;
            }
            kept[size_t(at - files.begin())].insert(w.entry.passages.record(), infoOf(w));
            continue;
        }
        // A recording without passages is kept too, so that a start need not read it.
        static const std::vector<TermCounts> none;
        const std::vector<TermCounts>* counts = w.entry.passages.empty() ? &none : w.counts;
        if (!counts || counts->size() != w.entry.passages.size())
            continue;
        added.push_back({w.id, w.entry.fingerprint.toLatin1(), infoOf(w), w.entry.passages.toVector(), *counts, {}});
    }
    std::vector<const IndexRecord*> records;
    for (const IndexRecord& r : added)
        records.push_back(&r);
    std::vector<SearchIndex::Base> bases;
    for (size_t f = 0; f < files.size(); ++f) {
        const QHash<size_t, QByteArray>& k = kept[f];
        bases.push_back({files[f], [&k](size_t r) { return k.contains(r); }, [&k](size_t r) { return k.value(r); }});
    }
    QDir().mkpath(QFileInfo(path).path());
    return SearchIndex::write(path, bases, records);
}

std::shared_ptr<const SearchIndex> writePart(const QString& folder, const std::vector<IndexRecord>& records)
{
    QDir().mkpath(folder);
    const QString path = folder + u"/.ask-part-"_s + QUuid::createUuid().toString(QUuid::Id128) + u".index"_s;
    std::vector<const IndexRecord*> pointers;
    for (const IndexRecord& r : records)
        pointers.push_back(&r);
    if (!SearchIndex::write(path, std::vector<SearchIndex::Base>{}, pointers))
        return nullptr;
    std::shared_ptr<const SearchIndex> part = open(path);
    QFile::remove(path);
    return part;
}

}  // namespace AskStore
