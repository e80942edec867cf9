/*
 * Covers the stored vocabulary: the rules a term must meet to enter the list, the word file, and
 * the JSON file with each term's date and source. Loading applies the list rules again, so a
 * hand-edited file may hold more than the list can take. What such a load would lose is first
 * copied, byte for byte, to a file with ".unread" added to its name, since the next save
 * overwrites the original. The file tests therefore check both the loaded value and whether that
 * copy exists.
 */
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyMeta.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

using namespace Qt::StringLiterals;

TEST(Vocabulary, ReadingAndTheListRules)
{
    EXPECT_EQ(Vocabulary::parse(u"a,b，c、d;e；f\ng"_s),
              (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}));
    // Repeats are found without regard to case, and the first spelling stays.
    EXPECT_EQ(Vocabulary::parse(u"Walfer\nwalfer\nWALFER"_s), QStringList{u"Walfer"_s});
    const QString forty = QString(40, u'字');
    // Forty characters still fit. With one more the term is dropped whole, not cut short, and so
    // is a term with "@". Spaces around a term are trimmed.
    EXPECT_EQ(Vocabulary::parse(forty + u'\n' + forty + u'多' + u"\nme@example.com\n  \n 空格 "_s),
              (QStringList{forty, u"空格"_s}));
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many.append(u"term%1"_s.arg(i));
    const QStringList merged = Vocabulary::merge({}, many);
    // The limit is 500, so term0 to term499 stay and the last hundred are dropped.
    EXPECT_EQ(merged.size(), Vocabulary::limit);
    EXPECT_EQ(merged.last(), u"term499"_s);
    EXPECT_EQ(Vocabulary::merge(merged, {u"new"_s}), merged);  // a full list takes nothing
    // What the word file would split or drop is not taken as one term.
    EXPECT_EQ(Vocabulary::merge({}, {u"a,b"_s, u"c、d"_s, u"x\ny"_s, u"me@home"_s, u"ok"_s}), QStringList{u"ok"_s});
}

TEST(Vocabulary, TheWordFile)
{
    TempHome home;
    const QString file = home.path(u"root/vocabulary.txt"_s);
    Vocabulary::save({u"GPT"_s, u"克劳德"_s}, file);
    // Terms are joined by line feeds, with none after the last.
    EXPECT_EQ(readFile(file), "GPT\n克劳德");
    EXPECT_EQ(Vocabulary::load(file), (QStringList{u"GPT"_s, u"克劳德"_s}));
    EXPECT_FALSE(QFile::exists(file + u".unread"_s));
    // A part that is not UTF-8 loses only itself; the file is kept aside before a save.
    writeFile(file, "ok\n\xff\xfe\n克劳德、fine");
    EXPECT_EQ(Vocabulary::load(file), (QStringList{u"ok"_s, u"克劳德"_s, u"fine"_s}));
    // Loading makes this copy, not saving. The save below empties the word file, and by then the
    // undecodable bytes are already kept.
    EXPECT_EQ(readFile(file + u".unread"_s), "ok\n\xff\xfe\n克劳德、fine");
    Vocabulary::save({}, file);
    EXPECT_EQ(readFile(file), "");
}

TEST(Vocabulary, TermsWithAByteOrderMarkReadBackTheSame)
{
    // A text reader takes U+FEFF at the start of a text for the file's own mark.
    TempHome home;
    const QString file = home.path(u"root/vocabulary.txt"_s);
    const QString bom(QChar(0xFEFF));
    // Marks are removed from both ends of a term, and a term that is nothing else disappears. One
    // inside a word stays. Without this, a first term that began with the mark would lose it on
    // reading and no longer equal the saved one.
    const QStringList terms = Vocabulary::merge({}, {bom + u"Claude"_s, bom, u"Kafka"_s + bom, u"Re"_s + bom + u"dis"_s});
    EXPECT_EQ(terms, (QStringList{u"Claude"_s, u"Kafka"_s, u"Re"_s + bom + u"dis"_s}));
    Vocabulary::save(terms, file);
    EXPECT_EQ(Vocabulary::load(file), terms);
}

TEST(Vocabulary, TermsTheListRulesDropOnReadingAreKeptAside)
{
    TempHome home;
    QByteArray many;
    // Runs from term0 to term500, one more than the list takes.
    for (int i = 0; i < 501; ++i)
        many += "term" + QByteArray::number(i) + "\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        // Whether loading must leave an ".unread" copy. Repeats, blanks and byte order marks carry
        // no term that would be lost, so the last case expects none.
        bool kept;
    };
    const Case cases[] = {
        {"a term over 40 characters", "ok\n" + QString(41, u'字').toUtf8(), true},
        {"a term with @", "ok\nme@example.com", true},
        {"the 501st term", many, true},
        {"a term with a tab", "ok\na\tb", true},
        {"only repeats, blanks and marks", "ok\nOK\n \n\xEF\xBB\xBF", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own folder; in a shared one, an earlier case's ".unread" copy would
        // still be there when the last case checks that none exists.
        const QString file = home.path(u"root%1/vocabulary.txt"_s.arg(++n));
        writeFile(file, c.bytes);
        const QStringList terms = Vocabulary::load(file);
        EXPECT_EQ(terms.first(), c.bytes.startsWith("term") ? u"term0"_s : u"ok"_s);
        EXPECT_EQ(QFile::exists(file + u".unread"_s), c.kept);
        if (c.kept) {
            EXPECT_EQ(readFile(file + u".unread"_s), c.bytes);
        }
    }
}

TEST(VocabularyMeta, TheMetadataFile)
{
    TempHome home;
    const QString file = home.path(u"root/vocabulary-meta.json"_s);
    const QDateTime added(QDate(2025, 3, 1), QTime(8, 15, 30), QTimeZone::utc());
    const VocabularyMeta::Table table = {{u"gpt"_s, {added, VocabularySource::manual}},
                                         {u"claude"_s, {added, VocabularySource::replace}}};
    VocabularyMeta::save(table, file);
    // The text is compared exactly: keys in alphabetical order although the table names "gpt"
    // first, times in UTC to the second, and no line feed at the end.
    EXPECT_EQ(readFile(file), "{\n  \"claude\" : {\n    \"added\" : \"2025-03-01T08:15:30Z\",\n    \"source\" : "
                              "\"replace\"\n  },\n  \"gpt\" : {\n    \"added\" : \"2025-03-01T08:15:30Z\",\n    "
                              "\"source\" : \"manual\"\n  }\n}");
    EXPECT_EQ(VocabularyMeta::load(file), table);
    EXPECT_FALSE(QFile::exists(file + u".unread"_s));
}

TEST(VocabularyMeta, ABadEntryLosesOnlyItselfAndIsKeptAside)
{
    TempHome home;
    const QString file = home.path(u"root/vocabulary-meta.json"_s);
    const QDateTime added(QDate(2025, 3, 1), QTime(8, 15, 30), QTimeZone::utc());
    const QByteArray good = R"("ok":{"added":"2025-03-01T08:15:30Z","source":"manual"})";
    // The bad entries lack a source, have fractions of a second, name an unknown source, or are
    // not an object. In each case "ok" must still load.
    for (const QByteArray& bad : {QByteArray(R"("a":{"added":"2025-03-01T08:15:30Z"})"),
                                  QByteArray(R"("a":{"added":"2025-03-01T08:15:30.5Z","source":"manual"})"),
                                  QByteArray(R"("a":{"added":"2025-03-01T08:15:30Z","source":"other"})"),
                                  QByteArray(R"("a":"manual")")}) {
        // Clears away the copy made for the previous bad entry, so that the check below can only
        // pass on a new one.
        QDir(home.path(u"root"_s)).removeRecursively();
        const QByteArray written = '{' + good + ',' + bad + '}';
        writeFile(file, written);
        EXPECT_EQ(VocabularyMeta::load(file), (VocabularyMeta::Table{{u"ok"_s, {added, VocabularySource::manual}}}))
            << bad.toStdString();
        EXPECT_EQ(readFile(file + u".unread"_s), written);
    }
    // When the JSON as a whole does not parse, there is no entry to rescue and the table is empty.
    writeFile(file, "{");
    EXPECT_TRUE(VocabularyMeta::load(file).isEmpty());
}

TEST(VocabularySource, Labels)
{
    // legacy is also the source that VocabularyBook::items gives a term without metadata, so this
    // label covers those terms.
    EXPECT_EQ(VocabularySources::label(VocabularySource::legacy), u"早期添加"_s);
    EXPECT_EQ(VocabularySources::label(VocabularySource::typeless), u"Typeless"_s);
    EXPECT_EQ(VocabularySources::label(VocabularySource::file), u"文件导入"_s);
}

