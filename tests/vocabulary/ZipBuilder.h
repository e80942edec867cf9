/*
 * Builds archives in memory, from compressed bytes up to a whole workbook. The deflate helpers
 * make the data, ZipEntry pairs it with the method and size to declare, and zipArchive writes it
 * all out without checking that they agree. Checksums are written as 0 throughout, so a reader
 * that verified them would reject these archives.
 */
#pragma once

// Writes small ZIP archives for the reader's tests, field by field, so that a test
// can also write what a well-behaved writer never would (false sizes, odd methods).

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <vector>

// The data is written as it stands; the method is a label and compresses nothing. For compressed
// data set the size too, since -1 would declare the compressed length. Tests fill the fields by
// position, so their order matters.
struct ZipEntry {
    QString name;
    QByteArray data;       // the bytes stored (already deflated for method 8)
    quint16 method = 0;
    qint64 size = -1;      // the uncompressed size written; -1: data.size()
    bool descriptor = false;  // sizes 0 in the local header, a data descriptor after the data
};

inline QByteArray rawDeflate(const QByteArray& bytes)
{
    z_stream z{};
    // Negative window bits give a bare deflate stream without the zlib header and trailer, which
    // is the form ZIP stores for method 8.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst-case length, so the single Z_FINISH call below can complete; the
    // buffer is then cut to what was written.
    QByteArray out(int(deflateBound(&z, uLong(bytes.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// `count` zero bytes, deflated without ever holding them whole.
inline QByteArray deflatedZeros(qint64 count)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const QByteArray chunk(1 << 20, '\0');
    QByteArray out;
    std::vector<unsigned char> buffer(1 << 16);
    // Feeds the same 1 MiB chunk again and again. For 150,000,000 bytes that is 143 full chunks
    // and a last one of 53,632.
    for (qint64 left = count; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const qint64 n = std::min<qint64>(left, chunk.size());
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
            z.avail_in = uInt(n);
            left -= n;
        }
        // The chunk just loaded is already subtracted, so 0 left means this is the last input and
        // the stream must be ended.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean more output is waiting, so drain until some room
        // remains.
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

inline ZipEntry deflated(const QString& name, const QByteArray& bytes)
{
    return {name, rawDeflate(bytes), 8, bytes.size()};
}

// Lays out local headers with their data, then the directory, then the end record. A declaredCount
// of 0 or more replaces the real number of entries in the end record alone; the directory still
// lists what was passed.
inline QByteArray zipArchive(const std::vector<ZipEntry>& entries, const QByteArray& comment = {},
                             qint64 declaredCount = -1)
{
    // ZIP numbers are little-endian. Bits above the lowest 16 are dropped, so counts, name lengths
    // and the comment length must stay within 65,535.
    const auto u16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    const auto u32 = [&](QByteArray& b, quint32 v) { u16(b, v & 0xffff); u16(b, v >> 16); };
    QByteArray out, directory;
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const quint32 size = quint32(e.size < 0 ? e.data.size() : e.size);
        // Taken before the header is appended, because the directory has to point at the header's
        // first byte.
        const quint32 offset = quint32(out.size());
        u32(out, 0x04034b50);
        // Flag value 8 tells the reader that the sizes follow the data. The directory entry below
        // carries the real compressed size and the declared size in either case.
        u16(out, 20); u16(out, e.descriptor ? 8 : 0); u16(out, e.method); u16(out, 0); u16(out, 0);
        u32(out, 0); u32(out, e.descriptor ? 0 : quint32(e.data.size())); u32(out, e.descriptor ? 0 : size);
        u16(out, quint32(name.size())); u16(out, 0);
        out += name;
        out += e.data;
        if (e.descriptor) {
            u32(out, 0x08074b50); u32(out, 0); u32(out, quint32(e.data.size())); u32(out, size);
        }
        u32(directory, 0x02014b50);
        u16(directory, 20); u16(directory, 20); u16(directory, e.descriptor ? 8 : 0); u16(directory, e.method);
        u16(directory, 0); u16(directory, 0);
        u32(directory, 0); u32(directory, quint32(e.data.size())); u32(directory, size);
        u16(directory, quint32(name.size())); u16(directory, 0); u16(directory, 0);
        u16(directory, 0); u16(directory, 0); u32(directory, 0); u32(directory, offset);
        directory += name;
    }
    // The end record needs this offset, so it is noted before the directory is appended.
    const quint32 start = quint32(out.size());
    out += directory;
    const quint32 count = quint32(declaredCount < 0 ? qint64(entries.size()) : declaredCount);
    u32(out, 0x06054b50);
    u16(out, 0); u16(out, 0); u16(out, count); u16(out, count);
    u32(out, quint32(directory.size())); u32(out, start); u16(out, quint32(comment.size()));
    out += comment;
    return out;
}

// A workbook of one sheet: the part XML as given, with its shared strings.
inline QByteArray workbook(const QByteArray& sheet, const QByteArray& sharedStrings = {},
                           const QString& sheetPath = QStringLiteral("xl/worksheets/sheet1.xml"))
{
    // Relationship targets are relative to xl/, so mid(3) cuts that prefix:
    // xl/worksheets/sheet1.xml becomes worksheets/sheet1.xml. A sheetPath must therefore begin
    // with xl/.
    std::vector<ZipEntry> entries = {
        deflated(QStringLiteral("xl/workbook.xml"),
                 R"(<workbook><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"),
        deflated(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 "<Relationships><Relationship Id=\"rId1\" Target=\"" + sheetPath.mid(3).toUtf8() + "\"/></Relationships>"),
        deflated(sheetPath, sheet),
    };
    // With no shared strings given, the part is absent rather than empty.
    if (!sharedStrings.isEmpty())
        entries.push_back(deflated(QStringLiteral("xl/sharedStrings.xml"), sharedStrings));
    return zipArchive(entries);
}
