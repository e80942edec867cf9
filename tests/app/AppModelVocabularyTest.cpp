#include "ModelFixture.h"

#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyMeta.h"
#include "core/AppPaths.h"

using namespace Qt::StringLiterals;

using VocabularyModelTest = ModelFixture;

TEST_F(VocabularyModelTest, AddingTermsRecordsWhenAndWhence)
{
    AppModel& m = make();
    EXPECT_EQ(m.addVocabulary({u"Foo"_s, u"foo"_s, u"Bar"_s}, VocabularySource::manual), 2);
    EXPECT_EQ(m.vocabulary(), (QStringList{u"Foo"_s, u"Bar"_s}));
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
    EXPECT_TRUE(readFile(subtitles).contains("用 Claude 写"));
    EXPECT_EQ(m.rulesVersion(), 1);
    EXPECT_EQ(m.revision(), revision + 1);
    EXPECT_EQ(ReplacementRules::load(ReplacementRules::fileURL(AppPaths::root())).size(), 1u);
}
