/*
 * Reads word lists into entries of a term and its misheard spellings, and writes the CSV export.
 * read loads the file and either hands .xlsx bytes to Xlsx::rows or decodes text for parse, which
 * chooses a reader by extension. CSV, sheet and Markdown table rows all pass through entries,
 * where header rows are dropped and apostrophe guards removed. csv writes a heading, guards and
 * spelling separators that this path recognises, so a change to one side needs its match on the
 * other.
 */
#include "vocabulary/WordListFile.h"

#include "vocabulary/ArchiveLimit.h"
#include "vocabulary/Xlsx.h"

#include "base/Graphemes.h"
#include "base/TextLines.h"
#include "base/TextTrim.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace WordListFile {

namespace {

QString trimAll(const QString& s)
{
    qsizetype b = 0, e = s.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || isLineBreak(c); };
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

const QSet<QString>& headerWords()
{
    static const QSet<QString> words = {u"词"_s,    u"词语"_s,  u"术语"_s,       u"单词"_s,    u"正确写法"_s, u"关键词"_s,
                                        u"名称"_s,  u"term"_s,  u"terms"_s,      u"word"_s,    u"words"_s,
                                        u"vocabulary"_s, u"keyword"_s, u"keywords"_s, u"name"_s, u"correct"_s,
                                        u"correct spelling"_s};
    return words;
}

// Looked for anywhere inside a lower-cased second cell: "misheard" is found in "Misheard as" and
// "认错" in "常被认错成", the two headings csv writes.
const QStringList misheardColumnWords = {u"认错"_s, u"误写"_s, u"错误写法"_s, u"misheard"_s,
                                         u"wrong"_s, u"mistaken"_s, u"misspell"_s};

// A cell a spreadsheet would run as a formula is written after an apostrophe, which
// spreadsheets show as text; the reader takes the apostrophe off again. So that a
// text of its own that starts with apostrophes and then such a sign reads back
// whole, it gets one more apostrophe too.
bool looksLikeFormula(const QString& cell)
{
    return !cell.isEmpty() && (cell[0] == u'=' || cell[0] == u'+' || cell[0] == u'-' || cell[0] == u'@');
}

// True for "'=A1" and "''=A1", false for "=A1", which has no apostrophe, and for "'tis", where no
// formula sign follows.
bool isGuarded(const QString& cell)
{
    qsizetype i = 0;
    while (i < cell.size() && cell[i] == u'\'')
        ++i;
    return i > 0 && looksLikeFormula(cell.mid(i));
}

QString unguard(const QString& cell) { return isGuarded(cell) ? cell.mid(1) : cell; }

QString csvField(const QString& field)
{
    // The guard comes before the quoting so that it ends up inside the quotes: =a,b becomes '=a,b
    // and then "'=a,b".
    const QString cell = looksLikeFormula(field) || isGuarded(field) ? u'\'' + field : field;
    // The reader ends a row at any line break outside quotes.
    if (!cell.contains(u',') && !cell.contains(u'"') && std::none_of(cell.begin(), cell.end(), isLineBreak))
        return cell;
    QString quoted = cell;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Tries UTF-8 first. The bytes FE and FF never occur in UTF-8, so text with a UTF-16 byte-order
// mark fails there and reaches the second attempt.
std::optional<QString> decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // UTF-16 by its byte-order mark, else little-endian.
    auto encoding = QStringDecoder::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringDecoder::Utf16BE;
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
    text = utf16(bytes);
    if (utf16.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

std::vector<Entry> read(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(Failure::Kind::unreadable);
    // Checked before readAll so that an oversized file is not loaded into memory.
    if (file.size() > ArchiveLimit::maxFileSize)
        throw Failure(Failure::Kind::overLimit, ArchiveLimit(ArchiveLimit::Kind::fileSize).userText());
    const QByteArray bytes = file.readAll();
    if (extension == u"xlsx") {
        // Limits hit while unpacking or parsing are turned into Failure, the type read promises;
        // the unreadable Failure thrown inside passes this handler by.
        try {
            const auto rows = Xlsx::rows(bytes);
            if (!rows)
                throw Failure(Failure::Kind::unreadable);
            return entries(*rows);
        } catch (const ArchiveLimit& limit) {
            throw Failure(Failure::Kind::overLimit, limit.userText());
        }
    }
    const auto text = decodeText(bytes);
    if (!text)
        throw Failure(Failure::Kind::unreadable);
    return parse(*text, extension);
}

// Expects a lower-case extension without its dot; one not tested for here is read as plain text.
std::vector<Entry> parse(const QString& text, const QString& fileExtension)
{
    const QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    if (fileExtension == u"md" || fileExtension == u"markdown")
        return markdownEntries(body);
    if (fileExtension == u"csv" || fileExtension == u"tsv") {
        QChar separator = u'\t';
        if (fileExtension == u"csv") {
            // Only the first line decides the separator. Two semicolons and one comma give the
            // semicolon; one of each gives the comma, as does a line with none. Later rows, where
            // a field may hold spellings joined by "; ", have no say.
            const QString first = splitAtLineBreaks(body).value(0);
            const qsizetype semicolons = first.count(u';'), commas = first.count(u','), tabs = first.count(u'\t');
            separator = commas < semicolons ? u';' : commas < tabs ? u'\t' : u',';
        }
        return entries(csvRows(body, separator));
    }
    std::vector<Entry> out;
    for (const auto& [term, wrongs] : VocabularyBook::parseText(body))
        out.push_back({term, wrongs});
    return out;
}

std::vector<QStringList> csvRows(const QString& text, QChar separator)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes separators and line breaks are text, and a doubled quote stands for one:
        // "a""b" gives a"b.
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    field.append(text[++i]);
            }
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens quoting only at the start of a field, so 5" nail keeps its quote as
            // text.
            quoted = true;
        } else if (c == separator) {
            row.append(field);
            field.clear();
        } else if (isLineBreak(c)) {
            // CR LF is one row end; without the skip the LF would add a blank row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row.append(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field.append(c);
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.push_back(row);
    }
    return rows;
}

bool isHeader(const QStringList& row)
{
    if (row.isEmpty())
        return false;
    if (headerWords().contains(row[0].toLower()))
        return true;
    if (row.size() < 2)
        return false;
    const QString second = row[1].toLower();
    return std::any_of(misheardColumnWords.begin(), misheardColumnWords.end(),
                       [&](const QString& w) { return second.contains(w); });
}

std::vector<Entry> entries(const std::vector<QStringList>& rows)
{
    std::vector<QStringList> kept;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells.append(unguard(trimAll(cell)));
        if (!cells.isEmpty() && !cells[0].isEmpty())
            kept.push_back(cells);
    }
    std::vector<Entry> out;
    for (size_t i = 0; i < kept.size(); ++i) {
        // Rows with an empty first cell are already gone, so a header below blank rows is still
        // found. A term "name" further down is kept as a word.
        if (i == 0 && isHeader(kept[0]))
            continue;
        out.push_back({kept[i][0], kept[i].size() > 1 ? splitSpellings(kept[i][1]) : QStringList()});
    }
    return out;
}

// Covers both joins csv uses, "; " and "、". The cell "a; b、" gives a and b, as empty parts are
// dropped.
QStringList splitSpellings(const QString& cell)
{
    static const QRegularExpression separators(u"[、,，;；|]"_s);
    QStringList out;
    for (const QString& part : cell.split(separators)) {
        const QString s = trimSpacesAndTabs(part);
        if (!s.isEmpty())
            out.append(s);
    }
    return out;
}

QString stripMarkdown(const QString& cell)
{
    QString s = trimSpacesAndTabs(cell);
    // Each marker is removed at most once, so the double ones come first: taking "*" before "**"
    // would leave "**a**" as "*a*". The length test wants text between the markers, which leaves a
    // bare "**" alone.
    for (const QString& marker : {u"**"_s, u"__"_s, u"`"_s, u"*"_s, u"_"_s})
        if (s.size() > 2 * marker.size() && s.startsWith(marker) && s.endsWith(marker))
            s = s.mid(marker.size(), s.size() - 2 * marker.size());
    return trimSpacesAndTabs(s);
}

std::optional<QString> listItemText(const QString& trimmedLine)
{
    // Takes "- x", "2) x" and "- [x] y", the last without its checkbox. White space must follow
    // the marker, so "-x" and "1.5" are not items.
    static const QRegularExpression pattern(u"^(?:[-*+]|\\d+[.)])\\s+(?:\\[[ xX]\\]\\s+)?(.*)$"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = pattern.match(trimmedLine);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

std::vector<Entry> markdownEntries(const QString& text)
{
    std::vector<Entry> out;
    std::vector<QStringList> table;
    bool fenced = false;
    // Gathers a whole table before calling entries, so that each table can lose its own header
    // row.
    const auto flushTable = [&] {
        if (table.empty())
            return;
        for (Entry& e : entries(table))
            out.push_back(std::move(e));
        table.clear();
    };
    for (const QString& raw : splitAtLineBreaks(text)) {
        const QString line = trimSpacesAndTabs(raw);
        if (line.startsWith(u"```"_s) || line.startsWith(u"~~~"_s)) {
            fenced = !fenced;
            continue;
        }
        if (fenced)
            continue;
        if (line.startsWith(u'|')) {
            QStringList cells;
            for (const QString& part : line.split(u'|'))
                cells.append(stripMarkdown(part));
            // The bars at both ends of a row leave an empty part each. Only one is taken off per
            // end, so an empty cell further in keeps its column.
            if (!cells.isEmpty() && cells.first().isEmpty())
                cells.removeFirst();
            if (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            const bool divider = std::all_of(cells.begin(), cells.end(), [](const QString& cell) {
                return std::all_of(cell.begin(), cell.end(),
                                   [](QChar c) { return c == u'-' || c == u':' || c == u' '; });
            });
            if (!divider)
                table.push_back(cells);
            continue;
        }
        flushTable();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'>') || line.startsWith(u"---"_s))
            continue;
        QString taken;
        if (const auto item = listItemText(line)) {
            taken = *item;
        } else {
            static const QRegularExpression sentence(u"[。！？.!?]"_s);
            // A line outside a list counts as a term only if it is short and has no sentence mark;
            // list items skip this test.
            if (Graphemes::count(line) > VocabularyBook::maxTermLength || line.contains(sentence))
                continue;
            taken = line;
        }
        QStringList parts;
        const qsizetype tab = taken.indexOf(u'\t');
        // The first tab parts the term from its spellings: foo, a tab and "fu, fuu" give the term
        // foo with two spellings.
        for (const QString& p : tab < 0 ? QStringList{taken} : QStringList{taken.left(tab), taken.mid(tab + 1)})
            if (!p.isEmpty())
                parts.append(stripMarkdown(p));
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        out.push_back({parts[0], parts.size() > 1 ? splitSpellings(parts[1]) : QStringList()});
    }
    flushTable();
    return out;
}

QString csv(const std::vector<VocabularyItem>& items, bool english)
{
    QStringList rows{english ? u"Term,Misheard as"_s : u"词,常被认错成"_s};
    for (const VocabularyItem& item : items)
        rows.append(csvField(item.term) + u',' + csvField(item.wrongs.join(english ? u"; "_s : u"、"_s)));
    // The byte-order mark lets spreadsheet programs recognise the text as Unicode; parse takes it
    // off again.
    return QChar(0xFEFF) + rows.join(u"\r\n"_s) + u"\r\n"_s;
}

}  // namespace WordListFile
