#include "library/SeriesStore.h"

#include "core/AppPaths.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

AskEntry entry(const QString& question, int minute)
{
    return {question, u"answer to "_s + question, QDateTime(QDate(2025, 3, 1), QTime(10, minute), QTimeZone::utc())};
}

class SeriesStoreTest : public ::testing::Test {
protected:
    TempHome home;
    QString folder = home.path(u"library/Series"_s);

    QString file(const QString& name) const { return folder + u'/' + name; }
    QStringList seriesFiles() const
    {
        return QDir(folder).entryList({u"*.md"_s, u"*.ask.json"_s}, QDir::Files, QDir::Name);
    }
};

}  // namespace

TEST_F(SeriesStoreTest, FileNames)
{
    const std::pair<QString, QString> cases[] = {
        {u"AI/ML: week 1"_s, u"AI-ML- week 1"_s}, {u"a/b:c"_s, u"a-b-c"_s},   {u"  Week 1 \n"_s, u"Week 1"_s},
        {u" /x: "_s, u"-x-"_s},                   {u"数学 分析"_s, u"数学 分析"_s},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SeriesStore::fileName(name), expected) << name.toStdString();
}

TEST_F(SeriesStoreTest, ALongNameKeepsItsSummaryAndHistory)
{
    // Three bytes a character: the plain name and a suffix would not fit in a file name.
    for (const QString& name : {QString(100, u'长'), QString(100, u'长') + u"二"_s}) {
        ASSERT_TRUE(SeriesStore::saveSummary(u"# "_s + name, name, folder));
        SeriesStore::saveAskHistory({entry(name, 1)}, name, folder);
    }
    for (const QString& name : {QString(100, u'长'), QString(100, u'长') + u"二"_s}) {
        EXPECT_EQ(SeriesStore::summary(name, folder), u"# "_s + name);
        ASSERT_EQ(SeriesStore::askHistory(name, folder).size(), 1u);
        EXPECT_EQ(SeriesStore::askHistory(name, folder)[0].question, name);
    }
    for (const QString& file : seriesFiles())
        EXPECT_LE(file.toUtf8().size(), 255 - 38) << file.toStdString();
}

TEST_F(SeriesStoreTest, FolderIsUnderTheDataRoot)
{
    EXPECT_EQ(SeriesStore::folder(), AppPaths::root() + u"/Series"_s);
    SeriesStore::saveSummary(u"# Overview"_s, u"Week 1"_s);
    EXPECT_EQ(readFile(AppPaths::root() + u"/Series/Week 1.md"_s), "# Overview");
    EXPECT_EQ(SeriesStore::summary(u" Week 1 "_s), u"# Overview"_s);
}

TEST_F(SeriesStoreTest, SummaryIsPlainUtf8UnderItsFileName)
{
    EXPECT_FALSE(SeriesStore::summary(u"AI/ML: week 1"_s, folder));
    const QString text = u"# 系列总览\n\n- 第1场：导数 ✓\n"_s;
    SeriesStore::saveSummary(text, u"AI/ML: week 1"_s, folder);  // the folder is made with its parents
    EXPECT_EQ(readFile(file(u"AI-ML- week 1.md"_s)), text.toUtf8());
    EXPECT_EQ(SeriesStore::summary(u"AI/ML: week 1"_s, folder), text);
    SeriesStore::saveSummary(u"newer"_s, u"AI/ML: week 1"_s, folder);
    EXPECT_EQ(SeriesStore::summary(u"AI/ML: week 1"_s, folder), u"newer"_s);
    EXPECT_EQ(seriesFiles(), QStringList{u"AI-ML- week 1.md"_s});

    writeFile(file(u"broken.md"_s), "\xff\xfe not text");
    EXPECT_FALSE(SeriesStore::summary(u"broken"_s, folder));
}

TEST_F(SeriesStoreTest, FilesWrittenBeforeTheNamesListStillRead)
{
    writeFile(file(u"a-b.md"_s), "kept");
    EXPECT_EQ(SeriesStore::summary(u"a/b"_s, folder), u"kept"_s);
}

TEST_F(SeriesStoreTest, AskHistoryRoundTripsInOrder)
{
    EXPECT_TRUE(SeriesStore::askHistory(u"Math"_s, folder).empty());
    const std::vector<AskEntry> entries{entry(u"second?"_s, 5), entry(u"first?"_s, 1)};
    SeriesStore::saveAskHistory(entries, u"Math"_s, folder);
    EXPECT_EQ(SeriesStore::askHistory(u"Math"_s, folder), entries);
    const QByteArray bytes = readFile(file(u"Math.ask.json"_s));
    EXPECT_TRUE(bytes.startsWith("[\n  {\n    \"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"askedAt\" : \"2025-03-01T10:05:00Z\"")) << bytes.toStdString();

    SeriesStore::saveAskHistory({}, u"Math"_s, folder);
    EXPECT_TRUE(SeriesStore::askHistory(u"Math"_s, folder).empty());
    EXPECT_TRUE(QFileInfo::exists(file(u"Math.ask.json"_s)));
}

TEST_F(SeriesStoreTest, UnreadableHistoriesAreEmpty)
{
    const QByteArray cases[] = {
        "[{\"question\":\"q\",\"answer\":\"a\"",
        "{\"question\":\"q\",\"answer\":\"a\",\"askedAt\":\"2025-03-01T10:00:00Z\"}",
        "[{\"question\":\"q\",\"answer\":\"a\",\"askedAt\":\"yesterday\"}]",
        "[1]",
    };
    for (const QByteArray& bytes : cases) {
        writeFile(file(u"S.ask.json"_s), bytes);
        EXPECT_TRUE(SeriesStore::askHistory(u"S"_s, folder).empty()) << bytes.toStdString();
    }
    // An unreadable entry costs only itself.
    writeFile(file(u"S.ask.json"_s),
              "[{\"question\":\"q\",\"answer\":\"a\",\"askedAt\":\"2025-03-01T10:00:00Z\"},{\"question\":\"q\"}]");
    const auto kept = SeriesStore::askHistory(u"S"_s, folder);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].answer, u"a"_s);
}

TEST_F(SeriesStoreTest, WriteFailuresAreSilent)
{
    writeFile(home.path(u"blocked"_s), "a file where the folder should be");
    const QString blocked = home.path(u"blocked/Series"_s);
    EXPECT_NO_THROW(SeriesStore::saveSummary(u"x"_s, u"S"_s, blocked));
    EXPECT_NO_THROW(SeriesStore::saveAskHistory({entry(u"q"_s, 1)}, u"S"_s, blocked));
    EXPECT_NO_THROW(SeriesStore::rename(u"S"_s, u"T"_s, blocked));
    EXPECT_FALSE(SeriesStore::summary(u"S"_s, blocked));

    // A folder standing in the summary's place: the write fails, the history is untouched.
    SeriesStore::saveAskHistory({entry(u"q"_s, 1)}, u"S"_s, folder);
    QDir().mkpath(file(u"S.md"_s));
    EXPECT_NO_THROW(SeriesStore::saveSummary(u"x"_s, u"S"_s, folder));
    EXPECT_TRUE(QFileInfo(file(u"S.md"_s)).isDir());
    EXPECT_EQ(SeriesStore::askHistory(u"S"_s, folder).size(), 1u);
}

TEST_F(SeriesStoreTest, RenameMovesBothFilesWhenTheNewNameIsFree)
{
    SeriesStore::saveSummary(u"overview"_s, u"Old"_s, folder);
    SeriesStore::saveAskHistory({entry(u"q"_s, 1)}, u"Old"_s, folder);
    SeriesStore::rename(u"Old"_s, u"New/Name"_s, folder);
    EXPECT_EQ(seriesFiles(), (QStringList{u"New-Name.ask.json"_s, u"New-Name.md"_s}));
    EXPECT_EQ(SeriesStore::summary(u"New/Name"_s, folder), u"overview"_s);
    EXPECT_EQ(SeriesStore::askHistory(u"New/Name"_s, folder).size(), 1u);
    EXPECT_FALSE(SeriesStore::summary(u"Old"_s, folder));

    SeriesStore::rename(u"Missing"_s, u"Other"_s, folder);
    EXPECT_EQ(seriesFiles(), (QStringList{u"New-Name.ask.json"_s, u"New-Name.md"_s}));
}

TEST_F(SeriesStoreTest, RenameNeverOverwritesTheNewNamesFiles)
{
    SeriesStore::saveSummary(u"old overview"_s, u"Old"_s, folder);
    SeriesStore::saveAskHistory({entry(u"old q"_s, 1)}, u"Old"_s, folder);
    SeriesStore::saveSummary(u"new overview"_s, u"New"_s, folder);
    SeriesStore::rename(u"Old"_s, u"New"_s, folder);
    EXPECT_EQ(seriesFiles(), (QStringList{u"New.ask.json"_s, u"New.md"_s, u"Old.md"_s}));
    EXPECT_EQ(SeriesStore::summary(u"New"_s, folder), u"new overview"_s);
    EXPECT_EQ(SeriesStore::askHistory(u"New"_s, folder), std::vector<AskEntry>{entry(u"old q"_s, 1)});
    // Renaming back finds the summary that stayed behind.
    EXPECT_EQ(SeriesStore::summary(u"Old"_s, folder), u"old overview"_s);
}

TEST_F(SeriesStoreTest, SeriesWithTheSameFileNameKeepTheirOwnFiles)
{
    const QString names[] = {u"a/b"_s, u"a:b"_s, u"a-b"_s};
    for (const QString& name : names) {
        SeriesStore::saveSummary(u"summary of "_s + name, name, folder);
        SeriesStore::saveAskHistory({entry(name, 1)}, name, folder);
    }
    for (const QString& name : names) {
        EXPECT_EQ(SeriesStore::summary(name, folder), u"summary of "_s + name);
        EXPECT_EQ(SeriesStore::askHistory(name, folder), std::vector<AskEntry>{entry(name, 1)});
    }
    // The first keeps the plain file name; the others are counted on.
    EXPECT_EQ(readFile(file(u"a-b.md"_s)), "summary of a/b");
    EXPECT_EQ(readFile(file(u"a-b 2.md"_s)), "summary of a:b");
    EXPECT_EQ(readFile(file(u"a-b 3.md"_s)), "summary of a-b");
    EXPECT_EQ(SeriesStore::summaryPath(u" a:b "_s, folder), file(u"a-b 2.md"_s));
    EXPECT_EQ(SeriesStore::askHistoryPath(u"a-b"_s, folder), file(u"a-b 3.ask.json"_s));
    // Blanks around a name do not make another series.
    EXPECT_EQ(SeriesStore::summary(u"a/b \n"_s, folder), u"summary of a/b"_s);
}

TEST_F(SeriesStoreTest, RenameCarriesTheFileNameHoldings)
{
    SeriesStore::saveSummary(u"one"_s, u"a/b"_s, folder);
    SeriesStore::saveSummary(u"two"_s, u"a:b"_s, folder);  // at "a-b 2"

    SeriesStore::rename(u"a:b"_s, u"c"_s, folder);
    EXPECT_EQ(seriesFiles(), (QStringList{u"a-b.md"_s, u"c.md"_s}));
    EXPECT_EQ(SeriesStore::summary(u"c"_s, folder), u"two"_s);
    EXPECT_FALSE(SeriesStore::summary(u"a:b"_s, folder));

    // A new name of the same file name takes the files over where they lie.
    SeriesStore::rename(u"a/b"_s, u"a-b"_s, folder);
    EXPECT_EQ(seriesFiles(), (QStringList{u"a-b.md"_s, u"c.md"_s}));
    EXPECT_EQ(SeriesStore::summary(u"a-b"_s, folder), u"one"_s);
    EXPECT_FALSE(SeriesStore::summary(u"a/b"_s, folder));
    SeriesStore::saveSummary(u"three"_s, u"a/b"_s, folder);
    EXPECT_EQ(SeriesStore::summary(u"a-b"_s, folder), u"one"_s);
    EXPECT_EQ(readFile(file(u"a-b 2.md"_s)), "three");
}

TEST_F(SeriesStoreTest, NoNameLeavesTheSeriesFolder)
{
    const QString names[] = {u".."_s, u"../../outside"_s, u"/etc/passwd"_s, u"..:..:x"_s, u"."_s,
                             u"a\u0000.md"_s, u""_s, u"  \n"_s};
    for (const QString& name : names) {
        SeriesStore::saveSummary(u"x"_s, name, folder);
        SeriesStore::saveAskHistory({entry(u"q"_s, 1)}, name, folder);
        SeriesStore::rename(name, name + u"/../y"_s, folder);
        for (const auto& path : {SeriesStore::summaryPath(name, folder), SeriesStore::askHistoryPath(name, folder)}) {
            if (path) {
                EXPECT_EQ(QFileInfo(*path).absolutePath(), folder) << name.toStdString();
            }
        }
    }
    EXPECT_EQ(QDir(home.path(u"library"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"Series"_s});
    for (const QString& entryName : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        EXPECT_TRUE(entryName == u".names.json"_s || entryName.endsWith(u".md"_s) || entryName.endsWith(u".ask.json"_s))
            << entryName.toStdString();
    EXPECT_FALSE(SeriesStore::summaryPath(u""_s, folder));

    // A names list that points elsewhere is not followed.
    writeFile(file(u".names.json"_s), R"({"../../stolen": "S", "ok/../..": "S"})");
    SeriesStore::saveSummary(u"x"_s, u"S"_s, folder);
    EXPECT_EQ(SeriesStore::summaryPath(u"S"_s, folder), file(u"S.md"_s));
    EXPECT_EQ(readFile(file(u"S.md"_s)), "x");
}
