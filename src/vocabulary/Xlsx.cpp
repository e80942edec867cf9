/*
 * Turns the bytes of an .xlsx archive into the rows of its first sheet, each a list of cell texts.
 * rows unpacks the archive, reads the shared strings and finds the sheet's path before parsing the
 * sheet, because a cell may hold only an index into those strings. An archive without a usable
 * sheet gives nullopt, while exceeding a limit throws ArchiveLimit.
 */
#include "vocabulary/Xlsx.h"

#include "vocabulary/ArchiveLimit.h"
#include "vocabulary/Zip.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Xlsx {

namespace {

std::optional<QString> utf8(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = d(bytes);
    if (d.hasError())
        return std::nullopt;
    return s;
}

// One parser set-up for both parts: names as written, and no document type at all,
// since its entities are how a small part grows without bound.
void prepare(QXmlStreamReader& xml)
{
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(0);
}

// Has to run after each readNext: the document type comes before the root element, so the parse
// stops ahead of any content.
void refuseDocumentType(const QXmlStreamReader& xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD)
        throw ArchiveLimit(ArchiveLimit::Kind::entities);
}

// Joins all text runs of an item into one string and leaves out phonetic guides (rPh), whose text
// also sits in t elements.
QStringList sharedStrings(const QByteArray& part)
{
    QXmlStreamReader xml(part);
    prepare(xml);
    QStringList items;
    QString current;
    bool inText = false, inPhonetic = false;
    while (!xml.atEnd()) {
        xml.readNext();
        refuseDocumentType(xml);
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            if (name == u"si")
                current.clear();
            else if (name == u"t")
                inText = !inPhonetic;
            else if (name == u"rPh")
                inPhonetic = true;
        } else if (xml.isCharacters()) {
            if (inText)
                current += xml.text();
        } else if (xml.isEndElement()) {
            // An empty item is appended too, as cells refer to items by position.
            if (name == u"si")
                items.append(current);
            else if (name == u"t")
                inText = false;
            else if (name == u"rPh")
                inPhonetic = false;
        }
    }
    return items;  // malformed XML ends the parse; what was read stays
}

Rows sheetCells(const QByteArray& part, const QStringList& shared)
{
    QXmlStreamReader xml(part);
    prepare(xml);
    Rows rows;
    // Holds only the filled cells, by zero-based column. With A and C filled, the last key is 2
    // and the row becomes three cells, the middle one empty.
    QMap<qint64, QString> row;
    qint64 column = 0;
    QString type, value;
    bool inValue = false;
    while (!xml.atEnd()) {
        xml.readNext();
        refuseDocumentType(xml);
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            if (name == u"row") {
                row.clear();
                column = 0;
            } else if (name == u"c") {
                const QStringView ref = xml.attributes().value(u"r"_s);
                qsizetype letters = 0;
                while (letters < ref.size() && ref[letters].isLetter())
                    ++letters;
                // A reference such as AB12 sets the column to 27; a cell without one takes the
                // column after the previous cell.
                if (letters > 0)
                    column = columnIndex(ref.first(letters).toString().toUpper()) - 1;
                if (column < 0 || column >= ArchiveLimit::maxColumns)
                    throw ArchiveLimit(ArchiveLimit::Kind::columns);
                type = xml.attributes().value(u"t"_s).toString();
                value.clear();
            } else if (name == u"v" || name == u"t") {
                inValue = true;
            }
        } else if (xml.isCharacters()) {
            if (inValue)
                value += xml.text();
        } else if (xml.isEndElement()) {
            if (name == u"v" || name == u"t") {
                inValue = false;
            } else if (name == u"c") {
                QString text = value;
                // Type s means the value is a zero-based index into the shared strings; a bad
                // index leaves the cell empty.
                if (type == u"s") {
                    bool ok = false;
                    const qint64 index = value.toLongLong(&ok);
                    text = ok && index >= 0 && index < shared.size() ? shared[index] : QString();
                }
                if (!text.isEmpty())
                    row.insert(column, text);
                ++column;
            } else if (name == u"row" && !row.isEmpty()) {
                // Rows without text do not get here, so they neither appear in the result nor
                // count towards the limit.
                if (qint64(rows.size()) >= ArchiveLimit::maxRows)
                    throw ArchiveLimit(ArchiveLimit::Kind::rows);
                QStringList cells(row.lastKey() + 1);
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    cells[it.key()] = it.value();
                rows.push_back(std::move(cells));
            }
        }
    }
    return rows;
}

}  // namespace

// One-based, in base 26 with digits from A = 1 to Z = 26, so "AB" is 1 * 26 + 2 = 28. Needs
// upper-case letters.
qint64 columnIndex(const QString& letters)
{
    qint64 n = 0;
    for (const QChar c : letters) {
        n = n * 26 + (c.unicode() - 64);
        if (n > ArchiveLimit::maxColumns)
            return ArchiveLimit::maxColumns + 1;  // far past the last column; no overflow
    }
    return n;
}

// Cuts the text at each "<name " and keeps what follows up to ">". The space in the pattern keeps
// "sheet" from matching "<sheets>". The loop starts at 1 because part 0 precedes the first match.
QStringList elementChunks(const QString& name, const QString& xml)
{
    const QStringList parts = xml.split(u'<' + name + u' ');
    QStringList out;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype close = parts[i].indexOf(u'>');
        out.append(close < 0 ? parts[i] : parts[i].left(close));
    }
    return out;
}

// The name must follow a space or open the text, so asking for "Id" does not match the end of
// "sheetId". An unclosed value runs to the end of the text.
std::optional<QString> attribute(const QString& name, const QString& attributes)
{
    const QString lead = name + u"=\""_s;
    qsizetype at = attributes.indexOf(u' ' + lead);
    if (at >= 0)
        at += lead.size() + 1;
    else if (attributes.startsWith(lead))
        at = lead.size();
    else
        return std::nullopt;
    const qsizetype end = attributes.indexOf(u'"', at);
    return attributes.mid(at, end < 0 ? -1 : end - at);
}

std::optional<QString> firstSheetPath(const QMap<QString, QByteArray>& entries)
{
    const auto workbook = entries.constFind(u"xl/workbook.xml"_s);
    const auto rels = entries.constFind(u"xl/_rels/workbook.xml.rels"_s);
    if (workbook != entries.cend() && rels != entries.cend()) {
        const auto wb = utf8(*workbook), rl = utf8(*rels);
        if (wb && rl) {
            const QStringList sheets = elementChunks(u"sheet"_s, *wb);
            const auto id = sheets.isEmpty() ? std::nullopt : attribute(u"r:id"_s, sheets.first());
            if (id) {
                for (const QString& rel : elementChunks(u"Relationship"_s, *rl)) {
                    if (attribute(u"Id"_s, rel) != id)
                        continue;
                    if (const auto target = attribute(u"Target"_s, rel)) {
                        // A leading slash counts from the archive's root; otherwise
                        // worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
                        const QString path = target->startsWith(u'/') ? target->mid(1) : u"xl/"_s + *target;
                        if (entries.contains(path))
                            return path;
                    }
                    break;
                }
            }
        }
    }
    QStringList sheets;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.key().startsWith(u"xl/worksheets/"_s) && it.key().endsWith(u".xml"_s))
            sheets.append(it.key());
    if (sheets.isEmpty())
        return std::nullopt;
    std::sort(sheets.begin(), sheets.end());
    return sheets.first();
}

std::optional<Rows> rows(const QByteArray& data)
{
    const auto entries = Zip::entries(data);
    if (!entries)
        return std::nullopt;
    const QStringList shared = entries->contains(u"xl/sharedStrings.xml"_s)
        ? sharedStrings(entries->value(u"xl/sharedStrings.xml"_s))
        : QStringList();
    const auto path = firstSheetPath(*entries);
    if (!path || !entries->contains(*path))
        return std::nullopt;
    return sheetCells(entries->value(*path), shared);
}

}  // namespace Xlsx
