// The ZIP reader and the .xlsx reader on it, over whole archives; and archives the
// app's own ZIP writer makes, which the reader must give back entry for entry.
#include "Fuzz.h"

#include "aitools/ZipArchive.h"
#include "vocabulary/ArchiveLimit.h"
#include "vocabulary/Xlsx.h"
#include "vocabulary/Zip.h"

using namespace Qt::StringLiterals;

void Fuzz::one(QByteArrayView data)
{
    const int kind = selector(data, 3);
    try {
        if (kind == 0) {
            Zip::entries(data.toByteArray());
        } else if (kind == 1) {
            if (const auto rows = Xlsx::rows(data.toByteArray()))
                for (const QStringList& row : *rows)
                    check(row.size() <= 16384, "a row wider than a worksheet");
        } else {
            // Entries cut from the input: a name's length, the name, then its data to the next cut.
            std::vector<ZipArchive::Entry> entries;
            QMap<QString, QByteArray> expected;
            for (QByteArrayView rest = data; !rest.isEmpty() && entries.size() < 8;) {
                const qsizetype nameLength = 1 + static_cast<unsigned char>(rest.front()) % 16;
                rest = rest.sliced(1);
                const QString name = QString::fromUtf8(rest.first(std::min(nameLength, rest.size())));
                rest = rest.sliced(std::min(nameLength, rest.size()));
                const qsizetype cut = rest.indexOf('\xff');
                const QByteArray bytes = rest.first(cut < 0 ? rest.size() : cut).toByteArray();
                rest = cut < 0 ? QByteArrayView() : rest.sliced(cut + 1);
                // A name's leading byte-order mark is not read back: Qt's UTF-8 decoding drops it.
                if (name.isEmpty() || expected.contains(name) || name.contains(u'/') || name.contains(QChar(0))
                    || name.startsWith(QChar(0xFEFF)))
                    continue;
                entries.push_back({name, bytes});
                expected.insert(name, bytes);
            }
            const QByteArray archive = ZipArchive::build(entries, QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC));
            const auto read = Zip::entries(archive);
            check(read && *read == expected, "a written archive reads back otherwise", archive.toBase64());
        }
    } catch (const ArchiveLimit&) {
        // beyond a word list's bounds: refused
    }
}

void Fuzz::seeds(Seeds& out)
{
    const QString fixtures = QStringLiteral(ORLATCH_FIXTURES) + u"/vocabulary/"_s;
    out.addFile(char(0), fixtures + u"libreoffice-words.xlsx"_s);
    out.addFile(char(1), fixtures + u"libreoffice-words.xlsx"_s);
    std::vector<ZipArchive::Entry> entries;
    QByteArray cut;
    for (const QString& text : canaries()) {
        const QByteArray name = text.toUtf8().left(15);
        entries.push_back({QString::fromUtf8(name), text.toUtf8().repeated(20)});
        cut += char(name.size() - 1) + name + text.toUtf8() + '\xff';
    }
    out.add(char(0), ZipArchive::build(entries, QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC)));
    out.add(char(2), cut);
}
