/*
 * Checks the ZIP reader, the spreadsheet reader above it and the word list loader above both, with
 * archives built in memory. The first tests pass bytes straight to Zip::entries and Xlsx::rows and
 * compare entries or rows, telling a damaged part, which costs just itself, from data that is no
 * archive or has no worksheet. The limit test goes through a real file and WordListFile::read, and
 * expects a typed failure for each oversized book. Both tests with oversized input also bound
 * memory growth, so they take a baseline from peakKiB after building the input and before reading
 * it.
 */
#include "vocabulary/ArchiveLimit.h"
#include "vocabulary/WordListFile.h"
#include "vocabulary/Xlsx.h"
#include "vocabulary/Zip.h"
#include "ZipBuilder.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <QElapsedTimer>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using Rows = Xlsx::Rows;

// Highest resident memory of the process so far; Linux reports it in KiB. It is a high-water mark
// that never falls, so the difference of two calls shows growth past the earlier peak, even if
// that memory has been freed since.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

TEST(Zip, ListsStoredAndDeflatedEntries)
{
    const QByteArray text = "hello, hello, hello";
    // Entries the reader cannot deliver are left out and the rest survive: methods 98 and 14, and
    // the two whose stated size does not match their data. The empty entry uses method 8 with no
    // compressed bytes at all and must still be listed.
    const auto entries = Zip::entries(zipArchive({
        {u"stored.txt"_s, text},
        deflated(u"deflated.txt"_s, text),
        {u"descriptor.txt"_s, rawDeflate(text), 8, text.size(), true},
        {u"empty.txt"_s, {}, 8, 0},
        {u"ppmd.bin"_s, "xx", 98},
        {u"lzma.bin"_s, "xx", 14},
        {u"dup.txt"_s, "first"},
        {u"dup.txt"_s, "second"},
        {u"lying.txt"_s, rawDeflate(text), 8, text.size() - 1},  // inflates to more than it says
        {u"huge.txt"_s, "x", 0, 200'000'000},
    }, QByteArray(65'535, 'c')));  // the largest comment: the end record is still found
    ASSERT_TRUE(entries);
    // The keys come sorted, and the repeated name appears once; its value below is that of the
    // later entry.
    EXPECT_EQ(entries->keys(), (QStringList{u"deflated.txt"_s, u"descriptor.txt"_s, u"dup.txt"_s, u"empty.txt"_s,
                                            u"stored.txt"_s}));
    EXPECT_EQ(entries->value(u"stored.txt"_s), text);
    EXPECT_EQ(entries->value(u"deflated.txt"_s), text);
    EXPECT_EQ(entries->value(u"descriptor.txt"_s), text);
    EXPECT_EQ(entries->value(u"dup.txt"_s), "second");
}

TEST(Zip, WhatIsNoArchive)
{
    QByteArray pointsAtGarbage = zipArchive({{u"a"_s, "a"}});
    // Without a comment the end record is the last 22 bytes, and the directory offset starts 6
    // bytes before the end. The one local entry takes 30 + 1 + 1 = 32 bytes, so its low byte goes
    // from 32 to 3, which points into the local header.
    pointsAtGarbage[pointsAtGarbage.size() - 6] = 3;  // the directory's offset
    for (const QByteArray& data : {QByteArray("PK"), QByteArray(100, 'x'), pointsAtGarbage})
        EXPECT_FALSE(Zip::entries(data)) << data.left(10).toStdString();
    // An end record alone is a valid archive with no entries, unlike the inputs above, which give
    // no result.
    EXPECT_EQ(Zip::entries(zipArchive({}))->size(), 0);

    // One entry whose local header is gone loses only itself.
    QByteArray lostHeader = zipArchive({{u"first"_s, "1"}, {u"second"_s, "2"}});
    // Breaks the signature of the first local header. The directory still names both entries.
    lostHeader[0] = 'X';
    const auto kept = Zip::entries(lostHeader);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->keys(), QStringList{u"second"_s});
}

TEST(Xlsx, CellsOfTheFirstSheet)
{
    // Index 0 is plain text, index 1 joins two formatted runs into one string, and index 2 carries
    // a phonetic reading that must not end up in the cell.
    const QByteArray shared = R"(<sst><si><t>Claude</t></si><si><r><t>Cl</t></r><r><t>oud</t></r></si>)"
                              R"(<si><t>東京</t><rPh><t>トウキョウ</t></rPh></si></sst>)";
    struct Case {
        QByteArray sheetData;
        Rows expected;
    };
    // The cases cover, in order: shared against literal values; a skipped column filled with an
    // empty cell; cells without a reference, which follow on from the one before (D1 is column 4,
    // so the next is 5); a row of empty cells, which is dropped; joined runs; a shared index that
    // is out of range or no number, which gives an empty cell; and a formula, whose stored result
    // counts, before a cut-off row that is lost alone.
    const Case cases[] = {
        {R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1"><v>42</v></c></row>)", {{u"Claude"_s, u"42"_s}}},
        {R"(<row><c r="A1"><v>a</v></c><c r="C1"><v>c</v></c></row>)", {{u"a"_s, QString(), u"c"_s}}},
        {R"(<row><c><v>a</v></c><c><v>b</v></c><c r="D1"><v>d</v></c><c><v>e</v></c></row>)",
         {{u"a"_s, u"b"_s, QString(), u"d"_s, u"e"_s}}},
        {R"(<row><c r="A1"/><c r="B1"><v></v></c></row><row><c r="A3"><v>x</v></c></row>)", {{u"x"_s}}},
        {R"(<row><c t="s"><v>1</v></c><c t="s"><v>2</v></c></row>)", {{u"Cloud"_s, u"東京"_s}}},
        {R"(<row><c t="s"><v>7</v></c><c t="s"><v>x</v></c><c t="inlineStr"><is><t>in</t></is></c></row>)",
         {{QString(), QString(), u"in"_s}}},
        {R"(<row><c r="A1"><f>1+1</f><v>2</v></c></row><row><c r="A2"><v>broken)", {{u"2"_s}}},
    };
    for (const Case& c : cases) {
        const auto rows = Xlsx::rows(workbook("<worksheet><sheetData>" + c.sheetData + "</sheetData></worksheet>", shared));
        ASSERT_TRUE(rows) << c.sheetData.toStdString();
        EXPECT_EQ(*rows, c.expected) << c.sheetData.toStdString();
    }
}

TEST(Xlsx, FindingTheFirstSheet)
{
    const QByteArray three = R"(<worksheet><sheetData><row><c><v>three</v></c></row></sheetData></worksheet>)";
    const QByteArray one = R"(<worksheet><sheetData><row><c><v>one</v></c></row></sheetData></worksheet>)";
    // The order in workbook.xml decides: rId3 is listed first, so sheet3.xml wins over sheet1.xml.
    // The targets also cover both forms, one relative to xl/ and one absolute from the archive
    // root.
    QByteArray book = zipArchive({
        deflated(u"xl/workbook.xml"_s, R"(<workbook><sheets><sheet name="x" r:id="rId3"/><sheet name="y" r:id="rId1"/></sheets></workbook>)"),
        deflated(u"xl/_rels/workbook.xml.rels"_s,
                 R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId3" Target="/xl/worksheets/sheet3.xml"/></Relationships>)"),
        deflated(u"xl/worksheets/sheet1.xml"_s, one),
        deflated(u"xl/worksheets/sheet3.xml"_s, three),
    });
    EXPECT_EQ(Xlsx::rows(book), (Rows{{u"three"_s}}));
    // Without workbook.xml the worksheet part whose path sorts first.
    book = zipArchive({deflated(u"xl/worksheets/sheet2.xml"_s, one), deflated(u"xl/worksheets/sheet10.xml"_s, three)});
    // Paths sort as text, so sheet10.xml comes before sheet2.xml.
    EXPECT_EQ(Xlsx::rows(book), (Rows{{u"three"_s}}));
    EXPECT_FALSE(Xlsx::rows(zipArchive({{u"other.xml"_s, "<a/>"}})));

    // A chunk is the text between the tag name and the closing bracket, with the slash of an empty
    // element kept. The enclosing sheets element must not match, though its name begins with the
    // one searched for.
    EXPECT_EQ(Xlsx::elementChunks(u"sheet"_s, u"<sheets><sheet a=\"1\"/><sheet b=\"2\">"_s),
              (QStringList{u"a=\"1\"/"_s, u"b=\"2\""_s}));
    EXPECT_EQ(Xlsx::attribute(u"r:id"_s, u"name=\"x\" r:id=\"rId2\""_s), u"rId2"_s);
    EXPECT_EQ(Xlsx::attribute(u"Id"_s, u"Id=\"rId1\" Target=\"t\""_s), u"rId1"_s);
    // The name must match whole, not as the tail of a longer one.
    EXPECT_FALSE(Xlsx::attribute(u"Id"_s, u"xId=\"rId1\""_s));
    EXPECT_EQ(Xlsx::columnIndex(u"A"_s), 1);
    EXPECT_EQ(Xlsx::columnIndex(u"Z"_s), 26);
    EXPECT_EQ(Xlsx::columnIndex(u"AA"_s), 27);
    // Columns count from 1 in base 26: 24 * 676 + 6 * 26 + 4 = 16,384.
    EXPECT_EQ(Xlsx::columnIndex(u"XFD"_s), 16'384);
}

TEST(Xlsx, WhatIsBeyondAWordListFailsWithItsReason)
{
    struct Case {
        const char* what;
        QByteArray book;
        ArchiveLimit::Kind kind;
    };
    // Each entity repeats the one before ten times, so the 4 characters of a become 400 million in
    // i if expanded.
    const QByteArray laughs = R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "haha"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
                              R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">)"
                              R"(<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">)"
                              R"(<!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;"><!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;">)"
                              R"(<!ENTITY i "&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;">]><sst><si><t>&i;</t></si></sst>)";
    const QByteArray sheet = R"(<worksheet><sheetData><row><c t="s"><v>0</v></c></row></sheetData></worksheet>)";
    // The zip bomb states its true size, so the stated number is enough to refuse it. The entries
    // case holds one entry but declares 60,000 in its end record. XFE is column 16,385, one past
    // XFD, and twenty letters would overflow a 64-bit column number.
    const Case cases[] = {
        {"billion laughs", workbook(sheet, laughs), ArchiveLimit::Kind::entities},
        {"a zip bomb", zipArchive({{u"xl/worksheets/sheet1.xml"_s, deflatedZeros(150'000'000), 8, 150'000'000}}),
         ArchiveLimit::Kind::inflatedSize},
        {"entries", zipArchive({{u"a"_s, "a"}}, {}, 60'000), ArchiveLimit::Kind::entries},
        {"a far column", workbook(R"(<worksheet><sheetData><row><c r="XFE1"><v>x</v></c></row></sheetData></worksheet>)"),
         ArchiveLimit::Kind::columns},
        {"a column too far for any integer",
         workbook(R"(<worksheet><sheetData><row><c r="ZZZZZZZZZZZZZZZZZZZZ1"><v>x</v></c></row></sheetData></worksheet>)"),
         ArchiveLimit::Kind::columns},
    };
    TempHome home;
    for (const Case& c : cases) {
        const QString file = home.path(u"list.xlsx"_s);
        writeFile(file, c.book);
        // Taken after the books are built and written, so that their own memory is not counted.
        const long before = peakKiB();
        QElapsedTimer clock;
        clock.start();
        try {
            WordListFile::read(file);
            ADD_FAILURE() << c.what << " was read";
        } catch (const WordListFile::Failure& failure) {
            EXPECT_EQ(failure.kind(), WordListFile::Failure::Kind::overLimit) << c.what;
            EXPECT_EQ(failure.userText(), ArchiveLimit(c.kind).userText()) << c.what;
            // Without this, two empty texts would pass the comparison above.
            EXPECT_FALSE(failure.userText().isEmpty());
        }
        EXPECT_LT(peakKiB() - before, 20'000) << c.what;  // nothing was unpacked or expanded
        EXPECT_LT(clock.elapsed(), 2'000) << c.what;
    }
}

TEST(Xlsx, AnEntryThatUnpacksToMoreThanItSaysIsSkippedWithoutGrowing)
{
    // States 1,000 bytes, holds 150 MB of zeros: the reader stops at the stated size.
    const QByteArray bomb = zipArchive({{u"xl/worksheets/sheet1.xml"_s, deflatedZeros(150'000'000), 8, 1'000}});
    // The baseline follows the building of the bomb, leaving just the reader's growth to measure.
    const long before = peakKiB();
    const auto entries = Zip::entries(bomb);
    ASSERT_TRUE(entries);
    // The archive itself stays readable; the entry with the false size is dropped. The bound below
    // is about 20 MB, far under the 150 MB that full unpacking would take.
    EXPECT_TRUE(entries->isEmpty());
    EXPECT_LT(peakKiB() - before, 20'000);
}
