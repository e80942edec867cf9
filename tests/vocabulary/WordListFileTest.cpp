/*
 * Covers reading word lists from CSV, TSV, Markdown, plain text and .xlsx files, and writing them
 * as CSV. Parsing is tested on strings, and reading on real files, where the encoding and the
 * container format matter as well. One sample list ties the two directions together: it is
 * exported, read back and compared, and it must also match a CSV and a spreadsheet kept as
 * fixtures. A change to that list or to the export format therefore affects the fixtures too.
 */
#include "vocabulary/WordListFile.h"
#include "ZipBuilder.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

using Entries = std::vector<WordListFile::Entry>;

// The exports take vocabulary items while reading gives entries, so this bridges the two for round
// trips. The date stays null because neither export writes it.
std::vector<VocabularyItem> itemsOf(const Entries& entries)
{
    std::vector<VocabularyItem> items;
    for (const WordListFile::Entry& e : entries)
        items.push_back({e.term, e.wrongs, {}, VocabularySource::file});
    return items;
}

// The word list behind tests/fixtures/vocabulary/libreoffice-words.*: quotes, Chinese,
// spellings in several runs, and cells a spreadsheet would otherwise run as formulas.
const Entries sampleList = {
    {u"Claude"_s, {u"Cloud"_s, u"克劳"_s}},
    {u"东京"_s, {u"Tokyo"_s, u"东经"_s}},
    {u"say \"hi\""_s, {}},
    {u"C++"_s, {u"C plus plus"_s}},
    {u"=cmd"_s, {u"+x"_s, u"@y"_s}},
};

}  // namespace

// The extension picks the rules, so the same text can read differently: "a\tb\tc" loses its third
// column as csv, but as txt only the first tab splits and "b\tc" stays one spelling.
TEST(WordListFile, ParsingByKind)
{
    struct Case {
        QString text;
        QString extension;
        Entries expected;
    };
    // In Markdown a bare line this long is taken for prose and skipped, while the same text as a
    // list item is a term. The case below holds both and expects it once.
    const QString longLine(41, u'长');
    // The csv separator is worked out from the text: in "A;b,c" the semicolon parts the cells and
    // the comma then parts the spellings. Quotes protect a separator only at the cell level, so
    // the cell "c,d" still gives two spellings, while the term "a,b" stays whole. An unclosed
    // quote takes in the rest of the text. A first row is skipped only when it looks like a
    // header, which "Claude,Cloud" does not.
    const Case cases[] = {
        {u"词,常被认错成\n克劳德,Cloud、克劳\n"_s, u"csv"_s, {{u"克劳德"_s, {u"Cloud"_s, u"克劳"_s}}}},
        {u"term;misheard as\nA;b,c\n"_s, u"csv"_s, {{u"A"_s, {u"b"_s, u"c"_s}}}},
        {u"\"say \"\"hi\"\"\",x\n\"a,b\",\"c,d\"\n"_s, u"csv"_s,
         {{u"say \"hi\""_s, {u"x"_s}}, {u"a,b"_s, {u"c"_s, u"d"_s}}}},
        {u" ,x\nA\n,y\r\nB"_s, u"csv"_s, {{u"A"_s, {}}, {u"B"_s, {}}}},  // blank first cells go, wherever
        {u"Claude,Cloud\n"_s, u"csv"_s, {{u"Claude"_s, {u"Cloud"_s}}}},
        {u"Name,whatever\nA,\n"_s, u"csv"_s, {{u"A"_s, {}}}},
        {u"a\tb\tc\n"_s, u"csv"_s, {{u"a"_s, {u"b"_s}}}},   // more tabs than commas: the tab separates
        {u"\"unclosed,x\nstill"_s, u"csv"_s, {{u"unclosed,x\nstill"_s, {}}}},
        {u"Claude\tCloud|克劳\n"_s, u"tsv"_s, {{u"Claude"_s, {u"Cloud"_s, u"克劳"_s}}}},
        {u"| 词 | 常被认错成 |\n|---|:---:|\n| **Claude** | Cloud、克劳 |\n"_s, u"md"_s,
         {{u"Claude"_s, {u"Cloud"_s, u"克劳"_s}}}},
        {u"- [x] `Claude`\tCloud\n1. ***GPT***\n"_s, u"markdown"_s, {{u"Claude"_s, {u"Cloud"_s}}, {u"GPT"_s, {}}}},
        {u"# 术语\n> 说明\n---\n这是一段说明。\n"_s + longLine + u"\n- "_s + longLine, u"md"_s, {{longLine, {}}}},
        {u"```\nin fence\n```\nout\n"_s, u"md"_s, {{u"out"_s, {}}}},
        {u"Kubernetes\tK8s, 库伯；\n\n   \n\tfoo\na\tb\tc\n"_s, u"txt"_s,
         {{u"Kubernetes"_s, {u"K8s"_s, u"库伯"_s}}, {u"foo"_s, {}}, {u"a"_s, {u"b\tc"_s}}}},
        {u"\uFEFFone\r\ntwo"_s, u"list"_s, {{u"one"_s, {}}, {u"two"_s, {}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordListFile::parse(c.text, c.extension), c.expected) << c.text.toStdString();
}

TEST(WordListFile, Helpers)
{
    EXPECT_EQ(WordListFile::stripMarkdown(u" ***x*** "_s), u"x"_s);
    // With nothing between the marks there is nothing to unwrap, so the text stays.
    EXPECT_EQ(WordListFile::stripMarkdown(u"**"_s), u"**"_s);
    EXPECT_EQ(WordListFile::listItemText(u"+ [ ] item"_s), u"item"_s);
    EXPECT_EQ(WordListFile::listItemText(u"12) item"_s), u"item"_s);
    // A marker needs a space after it. Otherwise there is no list item and no value comes back, so
    // a term that starts with a hyphen is not cut.
    EXPECT_FALSE(WordListFile::listItemText(u"-item"_s));
    // Unlike splitWrongs, this trims the parts, and it also splits at "|".
    EXPECT_EQ(WordListFile::splitSpellings(u" a 、b,，c;；|d |"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_TRUE(WordListFile::isHeader({u"Correct Spelling"_s}));
    // One known heading is enough, even in the second cell.
    EXPECT_TRUE(WordListFile::isHeader({u"x"_s, u"常被认错成"_s}));
    EXPECT_FALSE(WordListFile::isHeader({u"Claude"_s, u"Cloud"_s}));
}

TEST(WordListFile, CsvExport)
{
    const std::vector<VocabularyItem> items = {{u"Claude"_s, {u"Cloud"_s, u"克劳"_s}, {}, VocabularySource::manual}};
    // The file starts with a byte order mark, by which spreadsheet programs recognise UTF-8. The
    // language sets the header and also the joiner, "; " or "、"; neither contains a comma, so the
    // joined cell needs no quotes.
    EXPECT_EQ(WordListFile::csv(items, true), u"\uFEFFTerm,Misheard as\r\nClaude,Cloud; 克劳\r\n"_s);
    EXPECT_EQ(WordListFile::csv(items, false), u"\uFEFF词,常被认错成\r\nClaude,Cloud、克劳\r\n"_s);
    EXPECT_EQ(WordListFile::csv({}, false), u"\uFEFF词,常被认错成\r\n"_s);
    // Cells a spreadsheet would run as formulas are written as text.
    const std::vector<VocabularyItem> risky = {{u"=1+1"_s, {u"-2"_s}, {}, VocabularySource::manual},
                                               {u"+cmd"_s, {u"@SUM(A1)"_s, u"x"_s}, {}, VocabularySource::manual},
                                               {u"a\"b"_s, {u"c,d"_s}, {}, VocabularySource::manual}};
    // The apostrophe goes in front of the whole cell, not each spelling: "@SUM(A1)" and "x" are
    // joined first and get one between them.
    EXPECT_EQ(WordListFile::csv(risky, true),
              u"\uFEFFTerm,Misheard as\r\n'=1+1,'-2\r\n'+cmd,'@SUM(A1); x\r\n\"a\"\"b\",\"c,d\"\r\n"_s);
}

TEST(WordListFile, ExportsReadBackEqual)
{
    TempHome home;
    const std::vector<VocabularyItem> items = itemsOf(sampleList);
    const QString text = home.path(u"list.txt"_s);
    writeFile(text, VocabularyBook::exportText(items).toUtf8());
    EXPECT_EQ(WordListFile::read(text), sampleList);
    // Both languages are needed, as reading has to skip either header and split at either joiner.
    // The apostrophe before "=cmd" and "+x" must also be gone again.
    for (const bool english : {false, true}) {
        const QString csv = home.path(u"list.csv"_s);
        writeFile(csv, WordListFile::csv(items, english).toUtf8());
        EXPECT_EQ(WordListFile::read(csv), sampleList) << english;
    }
}

TEST(WordListFile, ASpreadsheetMadeByLibreOfficeReads)
{
    // The CSV kept beside it is this system's export; LibreOffice made the .xlsx from it.
    const QString fixtures = QStringLiteral(ORLATCH_FIXTURES_DIR);
    // Checks first that the CSV fixture still equals the current export. Otherwise the spreadsheet
    // made from it would no longer stand for sampleList.
    EXPECT_EQ(readFile(fixtures + u"/libreoffice-words.csv"_s), WordListFile::csv(itemsOf(sampleList), false).toUtf8());
    EXPECT_EQ(WordListFile::read(fixtures + u"/libreoffice-words.xlsx"_s), sampleList);
}

TEST(WordListFile, Failures)
{
    TempHome home;
    const QString notZip = home.path(u"list.xlsx"_s);
    writeFile(notZip, "just text");
    const QString notText = home.path(u"list.txt"_s);
    // The length is given because the last byte is zero, which would end a C string after two
    // bytes.
    writeFile(notText, QByteArray("\xff\xfe\x00", 3));  // neither UTF-8 nor (odd length) UTF-16
    for (const QString& file : {notZip, notText, home.path(u"missing.txt"_s)}) {
        try {
            WordListFile::read(file);
            // Reached only if read() returned normally, so a missing exception fails the test.
            ADD_FAILURE() << file.toStdString();
        } catch (const WordListFile::Failure& failure) {
            EXPECT_EQ(failure.kind(), WordListFile::Failure::Kind::unreadable);
        }
    }
    const QString utf16 = home.path(u"utf16.txt"_s);
    QByteArray bytes("\xff\xfe", 2);
    const QString words = u"词\tx\n"_s;
    // size() counts 16-bit units, hence the doubling: four units here make eight bytes after the
    // mark. utf16() gives them in the machine's byte order, which fits the mark FF FE on a
    // little-endian one.
    bytes.append(reinterpret_cast<const char*>(words.utf16()), words.size() * 2);
    writeFile(utf16, bytes);
    EXPECT_EQ(WordListFile::read(utf16), (Entries{{u"词"_s, {u"x"_s}}}));
    const QString emptySheet = home.path(u"empty.xlsx"_s);
    writeFile(emptySheet, workbook("<worksheet><sheetData/></worksheet>"));
    // A sheet without rows is a valid, empty list and not a Failure.
    EXPECT_TRUE(WordListFile::read(emptySheet).empty());
}
