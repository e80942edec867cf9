/*
 * Reads a ZIP archive from a byte array in three passes: find the end record, turn the central
 * directory into a list of usable entries, then copy or inflate each one into a map. A broken
 * directory gives none and ends the read, while an unusable entry is only left out. The total
 * unpacked size is checked between the second and third pass, so a refusal by ArchiveLimit comes
 * before any inflating.
 */
#include "vocabulary/Zip.h"

#include "vocabulary/ArchiveLimit.h"

#include <QStringDecoder>

#include <zlib.h>

#include <vector>

namespace Zip {

namespace {

// Past the end of the data a field reads as 0.
quint32 u16(const QByteArray& d, qint64 at)
{
    if (at < 0 || at + 2 > d.size())
        return 0;
    // The casts to quint8 matter where char is signed: a byte 0xFF would widen to 0xFFFFFFFF and
    // swamp the other half.
    return quint8(d[at]) | (quint32(quint8(d[at + 1])) << 8);
}

quint32 u32(const QByteArray& d, qint64 at) { return u16(d, at) | (u16(d, at + 2) << 16); }

// Raw DEFLATE into exactly `size` bytes; none when the stream gives any other amount.
std::optional<QByteArray> inflateExactly(const char* data, qint64 length, qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream z{};
    // Negative window bits tell zlib to expect raw DEFLATE with no zlib header or checksum, which
    // is how ZIP stores it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(length);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(size);
    int rc = Z_OK;
    while (rc == Z_OK && z.avail_out > 0)
        rc = inflate(&z, Z_FINISH);
    bool whole = rc == Z_STREAM_END && z.avail_out == 0;
    if (rc != Z_STREAM_END && z.avail_out == 0) {
        // The buffer is full: the stream must end here, not run on past the stated size.
        unsigned char probe;
        z.next_out = &probe;
        z.avail_out = 1;
        whole = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 1;
    }
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    return out;
}

}  // namespace

std::optional<QMap<QString, QByteArray>> entries(const QByteArray& data)
{
    const qint64 length = data.size();
    if (length < 22)
        return std::nullopt;
    qint64 end = -1;
    // The end record is 22 bytes plus a comment of up to 65,535, so its signature lies within the
    // last 65,557 bytes. Searching backwards takes the last match.
    for (qint64 p = length - 22; p >= std::max<qint64>(0, length - 65'557); --p)
        if (u32(data, p) == 0x06054b50) {
            end = p;
            break;
        }
    if (end < 0)
        return std::nullopt;
    const quint32 count = u16(data, end + 10);
    if (count > quint32(ArchiveLimit::maxEntries))
        throw ArchiveLimit(ArchiveLimit::Kind::entries);

    struct Entry {
        QString name;
        quint32 method;
        qint64 start, compressed, size;
    };
    std::vector<Entry> list;
    qint64 header = u32(data, end + 16);
    for (quint32 i = 0; i < count; ++i) {
        if (u32(data, header) != 0x02014b50)
            return std::nullopt;
        const quint32 method = u16(data, header + 10);
        const qint64 compressed = u32(data, header + 20);
        const qint64 size = u32(data, header + 24);
        const qint64 n = u16(data, header + 28), m = u16(data, header + 30), k = u16(data, header + 32);
        const qint64 local = u32(data, header + 42);
        if (header + 46 + n > length)
            return std::nullopt;
        const QString name = QString::fromUtf8(data.mid(header + 46, n));  // invalid bytes become U+FFFD
        // Steps over the name, extra field and comment: with n = 5, m = 0 and k = 0 the next
        // header is 51 bytes on.
        header += 46 + n + m + k;
        if (u32(data, local) != 0x04034b50)
            continue;
        const qint64 start = local + 30 + u16(data, local + 26) + u16(data, local + 28);
        if (start + compressed > length || size > maxEntrySize || (method != 0 && method != 8))
            continue;
        list.push_back({name, method, start, compressed, size});
    }
    // Sizes come from the directory, so the whole cost is known before anything is unpacked.
    qint64 total = 0;
    // A stored entry is copied by its compressed length, so that length, not the stated size, is
    // its cost.
    for (const Entry& e : list)
        total += e.method == 8 ? e.size : e.compressed;
    if (total > ArchiveLimit::maxInflatedSize)
        throw ArchiveLimit(ArchiveLimit::Kind::inflatedSize);

    QMap<QString, QByteArray> out;
    for (const Entry& e : list) {
        if (e.method == 0) {
            out.insert(e.name, data.mid(e.start, e.compressed));
        } else if (e.size == 0) {
            out.insert(e.name, QByteArray());
        } else if (auto bytes = inflateExactly(data.constData() + e.start, e.compressed, e.size)) {
            out.insert(e.name, *bytes);
        }
    }
    return out;
}

}  // namespace Zip
