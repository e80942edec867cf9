#include "ask/AskStore.h"

#include "ask/AskIndexFiles.h"
#include "search/SearchIndex.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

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
    AskCached out{QString::fromLatin1(store->stamp(record)), AskPassages(store, record), std::nullopt, source};
    if (info->vectorModel != vectorModel || !info->vectorDim)
        return out;  // no vectors for this model
    // The vectors file the record knew, unchanged since; else ask-index.json tells.
    if (vectorsStamp(folder) != info->vectorsStamp)
        return std::nullopt;
    out.vectors = AskVectors::map(AskIndexFiles::vectorsURL(folder), int(out.passages.size()), *info->vectorDim);
    if (!out.vectors)
        return std::nullopt;
    return out;
}

bool write(const QString& path, const std::shared_ptr<const SearchIndex>& old, const std::vector<Written>& recordings)
{
    const auto infoOf = [](const Written& w) {
        Info info{w.entry.source, std::nullopt, std::nullopt, {}};
        if (w.entry.vectors && w.entry.vectors->size() == w.entry.passages.size()) {
            info.vectorsStamp = vectorsStamp(w.folder);
            if (!info.vectorsStamp.isEmpty()) {
                info.vectorModel = w.vectorModel;
                info.vectorDim = w.entry.vectors->dim();
            }
        }
        return info.encoded();
    };
    QHash<size_t, QByteArray> kept;  // old record → its new info
    std::vector<IndexRecord> added;
    added.reserve(recordings.size());
    for (const Written& w : recordings) {
        if (w.entry.source.isEmpty() || w.entry.passages.empty())
            continue;  // nothing to keep of it
        if (old && w.entry.passages.index() == old) {
            kept.insert(w.entry.passages.record(), infoOf(w));
            continue;
        }
        if (!w.counts || w.counts->size() != w.entry.passages.size())
            continue;
        added.push_back({w.id, w.entry.fingerprint.toLatin1(), infoOf(w), w.entry.passages.toVector(), *w.counts});
    }
    std::vector<const IndexRecord*> records;
    for (const IndexRecord& r : added)
        records.push_back(&r);
    QDir().mkpath(QFileInfo(path).path());
    std::vector<SearchIndex::Base> bases;
    if (old)
        bases.push_back({old.get(), [&](size_t r) { return kept.contains(r); },
                         [&](size_t r) { return kept.value(r); }});
    return SearchIndex::write(path, bases, records);
}

}  // namespace AskStore
