#include "aitools/ZipArchive.h"

#include "base/FileError.h"

#include <QFile>

#include <zlib.h>

#include <limits>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace ZipArchive {

namespace {

void put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Raw deflate (no zlib header), as ZIP's method 8 wants it.
std::optional<QByteArray> deflated(const QByteArray& data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    const auto size = qsizetype(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.truncate(size);
    return out;
}

struct DosStamp {
    quint32 time = 0;
    quint32 date = 0;
};

DosStamp dosStamp(const QDateTime& when)
{
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() < 1980)
        return {0, (1u << 5) | 1u};  // 1980-01-01, the earliest a ZIP can say
    return {quint32((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)),
            quint32(((d.year() - 1980) << 9) | (d.month() << 5) | d.day())};
}

}  // namespace

QByteArray build(const std::vector<Entry>& entries, const QDateTime& modified)
{
    constexpr quint32 versionNeeded = 20;
    constexpr quint32 utf8Names = 0x0800;
    constexpr quint32 madeByUnix = (3u << 8) | 20u;
    constexpr quint32 regularFile = 0100644u << 16;
    const DosStamp stamp = dosStamp(modified);

    QByteArray out;
    QByteArray central;
    for (const Entry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                          uInt(entry.data.size())));
        const auto packed = deflated(entry.data);
        const bool deflate = packed && packed->size() < entry.data.size();
        const QByteArray& body = deflate ? *packed : entry.data;
        const quint32 method = deflate ? 8 : 0;
        if (out.size() > std::numeric_limits<qint32>::max() || body.size() > std::numeric_limits<qint32>::max())
            throw std::length_error("archive too large");
        const auto offset = quint32(out.size());

        put32(out, 0x04034b50);
        put16(out, versionNeeded);
        put16(out, utf8Names);
        put16(out, method);
        put16(out, stamp.time);
        put16(out, stamp.date);
        put32(out, crc);
        put32(out, quint32(body.size()));
        put32(out, quint32(entry.data.size()));
        put16(out, quint32(name.size()));
        put16(out, 0);
        out += name;
        out += body;

        put32(central, 0x02014b50);
        put16(central, madeByUnix);
        put16(central, versionNeeded);
        put16(central, utf8Names);
        put16(central, method);
        put16(central, stamp.time);
        put16(central, stamp.date);
        put32(central, crc);
        put32(central, quint32(body.size()));
        put32(central, quint32(entry.data.size()));
        put16(central, quint32(name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, regularFile);
        put32(central, offset);
        central += name;
    }
    const auto centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

void write(const QString& path, const std::vector<Entry>& entries)
{
    QByteArray bytes;
    try {
        bytes = build(entries, QDateTime::currentDateTime());
    } catch (const std::length_error&) {
        throw FileError(path, u"archive too large"_s);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw FileError(path, reason);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
}

}  // namespace ZipArchive
