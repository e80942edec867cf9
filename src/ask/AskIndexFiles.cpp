/*
 * Stores a passage index as JSON and its vectors as a bare block of floats, both in the given
 * folder. The vector file has no header, so the row count and length must come from the caller,
 * and a file of any other size is refused. Reading gives nothing when a file is missing or does
 * not fit, and a failed write is ignored, so both files act as a cache.
 */
#include "ask/AskIndexFiles.h"

#include "base/AtomicFile.h"
#include "base/Json.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

QByteArray AskIndexFile::encoded() const
{
    Json::Array list;
    for (const AskPassage& p : passages) {
        Json::Array lines;
        for (const AskLine& l : p.lines)
            lines.push_back(Json::Object{{u"start"_s, l.start}, {u"text"_s, l.text}});
        list.push_back(Json::Object{{u"start"_s, p.start}, {u"end"_s, p.end}, {u"lines"_s, std::move(lines)}});
    }
    Json::Object o{{u"version"_s, version}, {u"fingerprint"_s, fingerprint}, {u"passages"_s, std::move(list)}};
    // The two vector keys are left out when unset, and decoded reads them as optional.
    if (vectorModel)
        o.push_back({u"vectorModel"_s, *vectorModel});
    if (vectorDim)
        o.push_back({u"vectorDim"_s, *vectorDim});
    return Json::write(o, {.pretty = false, .keys = Json::Keys::declared, .slashes = Json::Slashes::plain});
}

std::optional<AskIndexFile> AskIndexFile::decoded(const QByteArray& bytes)
{
    // A DecodeError from any field, however deep, rejects the whole file; a partly read index is
    // never returned.
    try {
        const Json::Reader r(Json::parseObject(bytes));
        AskIndexFile file;
        file.version = int(r.integer(u"version"_s));
        // Checked before the other fields are read, so another version is turned away whatever its
        // layout.
        if (file.version != currentVersion)
            return std::nullopt;
        file.fingerprint = r.string(u"fingerprint"_s);
        for (const QJsonValue& pv : r.array(u"passages"_s)) {
            const Json::Reader p(Json::readObject(pv, u"passage"_s));
            AskPassage passage{p.number(u"start"_s), p.number(u"end"_s), {}};
            for (const QJsonValue& lv : p.array(u"lines"_s)) {
                const Json::Reader l(Json::readObject(lv, u"line"_s));
                passage.lines.push_back({l.number(u"start"_s), l.string(u"text"_s)});
            }
            file.passages.push_back(std::move(passage));
        }
        file.vectorModel = r.optionalString(u"vectorModel"_s);
        if (const auto dim = r.optionalInteger(u"vectorDim"_s))
            file.vectorDim = int(*dim);
        return file;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

namespace AskIndexFiles {

QString indexURL(const QString& folder) { return QDir(folder).filePath(u"ask-index.json"_s); }

QString vectorsURL(const QString& folder) { return QDir(folder).filePath(u"ask-vectors.bin"_s); }

std::optional<AskIndexFile> read(const QString& folder)
{
    QFile file(indexURL(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return AskIndexFile::decoded(file.readAll());
}

void write(const AskIndexFile& file, const QString& folder)
{
    try {
        AtomicFile::write(indexURL(folder), file.encoded());
    } catch (const std::exception&) {
        // Only a speed-up: the next refresh builds it again.
    }
}

std::optional<std::vector<std::vector<float>>> readVectors(const QString& folder, int count, int dim)
{
    if (count < 1 || dim < 1)
        return std::nullopt;
    QFile file(vectorsURL(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Four bytes a float: 3 rows of 4 must be exactly 48 bytes.
    const qint64 expected = qint64(count) * dim * 4;
    if (file.size() != expected)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Checked again after reading, because a short read would let the loop below run past the
    // buffer.
    if (bytes.size() != expected)
        return std::nullopt;
    std::vector<std::vector<float>> out(size_t(count), std::vector<float>(size_t(dim), 0.0f));
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (auto& row : out)
        for (float& v : row) {
            // Going through an integer gives the same value on either byte order, and memcpy moves
            // the bits without an aliasing cast.
            const quint32 bits = qFromLittleEndian<quint32>(p);
            std::memcpy(&v, &bits, 4);
            p += 4;
        }
    return out;
}

QByteArray vectorBytes(const std::vector<std::vector<float>>& vectors)
{
    // The first row sets the length and longer rows are cut: {1,2} and {3} become 16 bytes holding
    // 1, 2, 3, 0.
    const size_t dim = vectors.empty() ? 0 : vectors.front().size();
    // Left uninitialized because the loop writes all of its bytes.
    QByteArray bytes(qsizetype(vectors.size() * dim * 4), Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(bytes.data());
    for (const auto& row : vectors)
        for (size_t i = 0; i < dim; ++i) {
            // A short row is padded with zeros so the file keeps its fixed size.
            const float v = i < row.size() ? row[i] : 0.0f;
            quint32 bits;
            std::memcpy(&bits, &v, 4);
            qToLittleEndian(bits, p);
            p += 4;
        }
    return bytes;
}

void writeVectors(const std::vector<std::vector<float>>& vectors, const QString& folder)
{
    // A write that fails is dropped here, as it is for the index.
    try {
        AtomicFile::write(vectorsURL(folder), vectorBytes(vectors));
    } catch (const std::exception&) {
    }
}

}  // namespace AskIndexFiles
