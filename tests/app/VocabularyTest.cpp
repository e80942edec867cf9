/*
 * Checks the user's word list on three levels: the parsing and merging rules on plain strings, the
 * two files that hold the terms and their metadata, and the central model that keeps list,
 * metadata and files in step. Metadata is keyed by the term in lower case, while the list keeps
 * the spelling first given. The model tests compare what the model says with what its files hold.
 */
#include "ModelFixture.h"

#include "app/model/Vocabulary.h"
#include "app/model/VocabularyMeta.h"
#include "core/AppPaths.h"

using namespace Qt::StringLiterals;

TEST(Vocabulary, ReadingAndTheListRules)
{
    // Six separators split a list: comma and semicolon in both widths, the enumeration comma and
    // the line break.
    EXPECT_EQ(Vocabulary::parse(u"a,b，c、d;e；f\ng"_s),
              (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}));
    // Terms differing only in case are one term, and the first spelling stays.
    EXPECT_EQ(Vocabulary::parse(u"Walfer\nwalfer\nWALFER"_s), QStringList{u"Walfer"_s});
    const QString forty = QString(40, u'字');
    // Forty characters still fit; the line of forty-one, the mail address and the blank line are
    // dropped, and the last term loses its spaces.
    EXPECT_EQ(Vocabulary::parse(forty + u'\n' + forty + u'多' + u"\nme@example.com\n  \n 空格 "_s),
              (QStringList{forty, u"空格"_s}));
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many.append(u"term%1"_s.arg(i));
    const QStringList merged = Vocabulary::merge({}, many);
    EXPECT_EQ(merged.size(), Vocabulary::limit);
    // Counting starts at term0, so term499 is the 500th: the surplus is cut from the end.
    EXPECT_EQ(merged.last(), u"term499"_s);
    EXPECT_EQ(Vocabulary::merge(merged, {u"new"_s}), merged);  // a full list takes nothing
}

TEST(Vocabulary, TheWordFile)
{
    TempHome home;
    const QString file = home.path(u"root/vocabulary.txt"_s);
    Vocabulary::save({u"GPT"_s, u"克劳德"_s}, file);
    EXPECT_EQ(readFile(file), "GPT\n克劳德");
    EXPECT_EQ(Vocabulary::load(file), (QStringList{u"GPT"_s, u"克劳德"_s}));
    // The bytes ff and fe occur nowhere in UTF-8, and they cost the whole file, the readable "ok"
    // included.
    writeFile(file, "ok\n\xff\xfe");
    EXPECT_TRUE(Vocabulary::load(file).isEmpty());  // not UTF-8
    Vocabulary::save({}, file);
    EXPECT_EQ(readFile(file), "");
}

TEST(VocabularyMeta, TheMetadataFile)
{
    TempHome home;
    const QString file = home.path(u"root/vocabulary-meta.json"_s);
    const QDateTime added(QDate(2025, 3, 1), QTime(8, 15, 30), QTimeZone::utc());
    const VocabularyMeta::Table table = {{u"gpt"_s, {added, VocabularySource::manual}},
                                         {u"claude"_s, {added, VocabularySource::replace}}};
    VocabularyMeta::save(table, file);
    // The text is compared byte for byte: keys sorted, two spaces a level, no line break at the
    // end.
    EXPECT_EQ(readFile(file), "{\n  \"claude\" : {\n    \"added\" : \"2025-03-01T08:15:30Z\",\n    \"source\" : "
                              "\"replace\"\n  },\n  \"gpt\" : {\n    \"added\" : \"2025-03-01T08:15:30Z\",\n    "
                              "\"source\" : \"manual\"\n  }\n}");
    EXPECT_EQ(VocabularyMeta::load(file), table);
    // A single bad entry empties the table: no source, a fraction of a second, an unknown source,
    // or broken JSON.
    for (const QByteArray& bad : {QByteArray(R"({"a":{"added":"2025-03-01T08:15:30Z"}})"),
                                  QByteArray(R"({"a":{"added":"2025-03-01T08:15:30.5Z","source":"manual"}})"),
                                  QByteArray(R"({"a":{"added":"2025-03-01T08:15:30Z","source":"other"}})"),
                                  QByteArray("{")}) {
        writeFile(file, bad);
        EXPECT_TRUE(VocabularyMeta::load(file).isEmpty()) << bad.toStdString();
    }
}

using VocabularyModelTest = ModelFixture;

TEST_F(VocabularyModelTest, AddingTermsRecordsWhenAndWhence)
{
    AppModel& m = make();
    EXPECT_EQ(m.addVocabulary({u"Foo"_s, u"foo"_s, u"Bar"_s}, VocabularySource::manual), 2);
    EXPECT_EQ(m.vocabulary(), (QStringList{u"Foo"_s, u"Bar"_s}));
    // One call gives all its terms the same time.
    EXPECT_EQ(m.vocabularyMeta().value(u"foo"_s).added, m.vocabularyMeta().value(u"bar"_s).added);
    EXPECT_EQ(m.vocabularyMeta().value(u"bar"_s).source, VocabularySource::manual);

    const QString file = Vocabulary::fileURL(AppPaths::root());
    const QByteArray before = readFile(file);
    EXPECT_EQ(m.addVocabulary({u"FOO"_s}, VocabularySource::file), 0);
    EXPECT_EQ(readFile(file), before);

    m.setVocabulary({u"Bar"_s});  // metadata of terms no longer listed goes too
    EXPECT_EQ(m.vocabularyMeta().keys(), QStringList{u"bar"_s});
    EXPECT_EQ(VocabularyMeta::load(VocabularyMeta::fileURL(AppPaths::root())).keys(), QStringList{u"bar"_s});
}

TEST_F(VocabularyModelTest, NewRulesReachEveryRecordingsOutputs)
{
    const SessionMeta meta = addRecording(1);
    library().saveTranscript({{0, 2, u"用 cloud 写"_s}}, meta.id);
    writeFile(library().file(meta.exportBaseName() + u".mp4"_s, meta.id), "video");
    AppModel& m = make();
    settle();  // the first refresh after start
    const QString subtitles = library().file(meta.exportBaseName() + u".srt"_s, meta.id);
    EXPECT_TRUE(readFile(subtitles).contains("用 cloud 写"));
    const qint64 revision = m.revision();

    m.setReplacementRules({{{u"cloud"_s}, u"Claude"_s}});
    // Read without waiting: the subtitles are rewritten before setReplacementRules returns.
    EXPECT_TRUE(readFile(subtitles).contains("用 Claude 写"));
    EXPECT_EQ(m.rulesVersion(), 1);
    EXPECT_EQ(m.revision(), revision + 1);
    EXPECT_EQ(ReplacementRules::load(ReplacementRules::fileURL(AppPaths::root())).size(), 1u);
}
