/*
 * Checks the word list, its metadata and the replacement rules as the model changes them, in
 * memory and in the files under the application root. Words are matched without regard to case:
 * metadata keys and word ids are lower case, while the list keeps the spelling it was given. Edits
 * to a word can carry over to its metadata and to the rules that produce it, so many tests look at
 * all three together. Several tests drop the model and make another over the same root to see what
 * was really saved.
 */
#include "ModelFixture.h"

#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyMeta.h"
#include "core/AppPaths.h"
#include "base/Json.h"
#include "base/Settings.h"
#include "library/CleanupState.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

using VocabularyModelTest = ModelFixture;

TEST_F(VocabularyModelTest, AddingTermsRecordsWhenAndWhence)
{
    AppModel& m = make();
    // "foo" repeats "Foo" in another case, so three inputs add two words and the first spelling
    // stays. Words added in one call share one time stamp.
    EXPECT_EQ(m.addVocabulary({u"Foo"_s, u"foo"_s, u"Bar"_s}, VocabularySource::manual), 2);
    EXPECT_EQ(m.vocabulary(), (QStringList{u"Foo"_s, u"Bar"_s}));
    EXPECT_EQ(m.vocabularyMeta().value(u"foo"_s).added, m.vocabularyMeta().value(u"bar"_s).added);
    EXPECT_EQ(m.vocabularyMeta().value(u"bar"_s).source, VocabularySource::manual);

    const QString file = Vocabulary::fileURL(AppPaths::root());
    const QByteArray before = readFile(file);
    // A word already listed in another case adds nothing, and the word file keeps exactly the same
    // bytes.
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
    // Read after the start-up refresh has settled, so the single step checked below belongs to the
    // rule change alone.
    const qint64 revision = m.revision();

    // The subtitles are read back with no wait in between, so they must be rewritten before this
    // call returns. One rule change moves both the rules version and the revision by one.
    m.setReplacementRules({{{u"cloud"_s}, u"Claude"_s}});
    EXPECT_TRUE(readFile(subtitles).contains("用 Claude 写"));
    EXPECT_EQ(m.rulesVersion(), 1);
    EXPECT_EQ(m.revision(), revision + 1);
    EXPECT_EQ(ReplacementRules::load(ReplacementRules::fileURL(AppPaths::root())).size(), 1u);
}

namespace {

const QDateTime day1(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc());

}  // namespace

TEST_F(VocabularyModelTest, EditingAWord)
{
    // One edit and the state expected after it. The id is the lower-case key of the word to edit,
    // term its new spelling and wrongs the misheard forms to map to it; what names the case when a
    // check fails.
    struct Case {
        const char* what;
        QStringList before;
        QString id, term;
        QStringList wrongs;
        QStringList after;
        std::vector<ReplacementRule> rules;
        QStringList metaKeys;
    };
    const std::vector<ReplacementRule> start = {{{u"g p t"_s}, u"gpt"_s}};
    // In the first row " GPT " is trimmed, the blank misheard form is dropped, and "chat gpt"
    // takes the place of the old "g p t" rule. In the second, "A" becomes "B", which is already
    // listed as "b", so A's entry goes and the listed spelling stays. Refused edits leave list,
    // rules and metadata as they were.
    const Case cases[] = {
        {"respelled in place", {u"gpt"_s, u"x"_s}, u"gpt"_s, u" GPT "_s, {u"chat gpt"_s, u" "_s},
         {u"GPT"_s, u"x"_s}, {{{u"chat gpt"_s}, u"GPT"_s}}, {u"gpt"_s, u"x"_s}},
        {"merged into the listed spelling", {u"A"_s, u"b"_s, u"gpt"_s}, u"a"_s, u"B"_s, {},
         {u"b"_s, u"gpt"_s}, start, {u"b"_s, u"gpt"_s}},
        {"renamed with its metadata", {u"A"_s, u"gpt"_s}, u"a"_s, u"C"_s, {}, {u"C"_s, u"gpt"_s}, start,
         {u"c"_s, u"gpt"_s}},
        {"an unknown id", {u"gpt"_s}, u"nope"_s, u"Nope"_s, {}, {u"gpt"_s}, start, {u"gpt"_s}},
        {"an empty term", {u"gpt"_s}, u"gpt"_s, u"  "_s, {}, {u"gpt"_s}, start, {u"gpt"_s}},
        {"41 characters", {u"gpt"_s}, u"gpt"_s, QString(41, u'长'), {}, {u"gpt"_s}, start, {u"gpt"_s}},
        // Spellings the word file would split or drop are refused as adding refuses them.
        {"an at sign", {u"gpt"_s}, u"gpt"_s, u"g@pt"_s, {}, {u"gpt"_s}, start, {u"gpt"_s}},
        {"a separator", {u"gpt"_s}, u"gpt"_s, u"g,pt"_s, {}, {u"gpt"_s}, start, {u"gpt"_s}},
        {"a full-width separator", {u"gpt"_s}, u"gpt"_s, u"g、pt"_s, {}, {u"gpt"_s}, start, {u"gpt"_s}},
    };
    for (const Case& c : cases) {
        // The files outlive each model, so every round sets the rules and empties the list before
        // adding its own words. Otherwise words from the previous case would show up in the
        // results.
        AppModel& m = make();
        m.setReplacementRules(start);
        m.setVocabulary({});
        m.addVocabulary(c.before, VocabularySource::manual);
        m.updateWord(c.id, c.term, c.wrongs);
        EXPECT_EQ(m.vocabulary(), c.after) << c.what;
        EXPECT_EQ(Vocabulary::load(Vocabulary::fileURL(AppPaths::root())), c.after) << c.what;
        EXPECT_EQ(m.replacementRules(), c.rules) << c.what;
        EXPECT_EQ(m.vocabularyMeta().keys(), c.metaKeys) << c.what;
        // Ends this round's model before the next one is made over the same files. The reference m
        // must not be used after this.
        model.reset();
    }
}

TEST_F(VocabularyModelTest, AddingRefusesWhatTheWordFileWouldSplit)
{
    AppModel& m = make();
    // An ASCII comma, a full-width semicolon and an at sign each rule a word out, so one of the
    // four is added. A refused word does not stop the others in the same call.
    EXPECT_EQ(m.addVocabulary({u"a,b"_s, u"c；d"_s, u"me@home"_s, u"ok"_s}, VocabularySource::manual), 1);
    EXPECT_EQ(m.vocabulary(), QStringList{u"ok"_s});
    model.reset();
    EXPECT_EQ(make().vocabulary(), QStringList{u"ok"_s});  // what was saved reads back the same
}

TEST_F(VocabularyModelTest, MergingKeepsTheOtherMetadata)
{
    AppModel& m = make();
    m.addVocabulary({u"A"_s}, VocabularySource::file);
    m.addVocabulary({u"b"_s}, VocabularySource::suggestion);
    m.updateWord(u"a"_s, u"B"_s, {});
    EXPECT_EQ(m.vocabularyMeta().value(u"b"_s).source, VocabularySource::suggestion);  // b had its own

    // Emptying the list also drops the metadata, so the second half starts without b's own record.
    m.setVocabulary({});
    m.addVocabulary({u"A"_s}, VocabularySource::file);
    // Setting the list keeps A's metadata but creates none for b, which gives the merge something
    // to hand over.
    m.setVocabulary({u"A"_s, u"b"_s});  // b without metadata takes A's
    m.updateWord(u"a"_s, u"B"_s, {});
    EXPECT_EQ(m.vocabulary(), QStringList{u"b"_s});
    EXPECT_EQ(m.vocabularyMeta().value(u"b"_s).source, VocabularySource::file);
    EXPECT_FALSE(m.vocabularyMeta().contains(u"a"_s));
}

TEST_F(VocabularyModelTest, RemovingTermsTakesTheirRules)
{
    AppModel& m = make();
    m.addVocabulary({u"GPT"_s, u"Claude"_s, u"Plain"_s}, VocabularySource::manual);
    // The first rule produces "gpt" while the list says "GPT". Removing the word must still find
    // that rule, so the match ignores case; the rule for Claude stays.
    m.setReplacementRules({{{u"g p t"_s}, u"gpt"_s}, {{u"cloud"_s}, u"Claude"_s}});
    const qint64 version = m.rulesVersion();
    m.removeVocabulary({u"plain"_s});
    EXPECT_EQ(m.rulesVersion(), version);  // no rule named it
    m.removeVocabulary({u"gpt"_s});
    EXPECT_EQ(m.vocabulary(), QStringList{u"Claude"_s});
    EXPECT_EQ(m.vocabularyMeta().keys(), QStringList{u"claude"_s});
    EXPECT_EQ(m.replacementRules(), (std::vector<ReplacementRule>{{{u"cloud"_s}, u"Claude"_s}}));
    EXPECT_EQ(m.rulesVersion(), version + 1);
    EXPECT_EQ(ReplacementRules::load(ReplacementRules::fileURL(AppPaths::root())), m.replacementRules());
}

TEST_F(VocabularyModelTest, TheStartUpRepair)
{
    const QString root = AppPaths::root();
    // Both files are written before the model exists, because the repair runs when it starts.
    // "Old" has no metadata and is marked legacy; "Claude" is known only as the result of a rule,
    // so it is appended to the list with the rule as its source.
    Vocabulary::save({u"Old"_s}, Vocabulary::fileURL(root));
    ReplacementRules::save({{{u"cloud"_s}, u"Claude"_s}}, ReplacementRules::fileURL(root));
    AppModel& m = make();
    EXPECT_EQ(m.vocabulary(), (QStringList{u"Old"_s, u"Claude"_s}));
    const auto items = m.vocabularyItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].source, VocabularySource::legacy);
    EXPECT_LE(qAbs(items[0].added.secsTo(QDateTime::currentDateTimeUtc())), 60);  // the word file's date
    EXPECT_EQ(items[1].source, VocabularySource::rule);
    EXPECT_EQ(items[1].wrongs, QStringList{u"cloud"_s});
    // Metadata keys come back in alphabetical order, unlike the word list, which keeps the order
    // of adding.
    EXPECT_EQ(VocabularyMeta::load(VocabularyMeta::fileURL(root)).keys(), (QStringList{u"claude"_s, u"old"_s}));
}


namespace {

// A proofread recording: its raw text as recognised and the proofread text, one paragraph each.
void proofread(SessionStore& store, const SessionMeta& meta, const QString& raw, const QString& fixed,
               const QStringList& terms)
{
    store.saveTranscript({{0, 2, raw}}, meta.id);
    CleanupState state;
    state.terms = terms;
    state.paragraphs = {{0, 2, fixed}};
    writeFile(store.cleanedURL(meta.id), Json::write(state.toJson()));
}

}  // namespace

TEST_F(VocabularyModelTest, Insights)
{
    proofread(library(), addRecording(1, u"一"_s), u"cloud 和 kafka 和 GPT"_s, u"Claude 和 Kafka 和 GPT"_s,
              {u"Claude"_s, u"Kafka"_s});
    // The raw text has one "gpt" and the proofread text three "GPT", so this recording counts GPT
    // as misheard. "Rare" is among the terms but in neither text, which keeps it out of the
    // suggestions.
    proofread(library(), addRecording(2, u"二"_s), u"cloud 写 代码 gpt"_s, u"Claude 写 代码 GPT GPT GPT"_s,
              {u"Claude"_s, u"Rare"_s});
    proofread(library(), addRecording(3, u"三"_s), u"Heard 写得对"_s, u"Heard 写得对"_s, {});
    addRecording(4, u"没校对"_s);
    AppModel& m = make();
    m.addVocabulary({u"GPT"_s, u"Heard"_s, u"Absent"_s}, VocabularySource::suggestion);
    m.ignoreSuggestions({u"KAFKA"_s});

    AppModel::VocabularyInsights insights;
    bool done = false;
    // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
    // named variable that outlives the wait. Calling a temporary lambda here would leave the
    // captures dangling after the first suspension.
    auto run = [&]() -> QCoro::Task<> {
        insights = co_await m.vocabularyInsights();
        done = true;
    };
    auto task = run();
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Claude was misheard in two recordings, Kafka is ignored; Rare never occurs.
    EXPECT_EQ(insights.suggestions, (std::vector<VocabularyBook::Suggestion>{{u"Claude"_s, {u"二"_s, u"一"_s}}}));
    // GPT is right in one recording but misheard in another; Absent occurs nowhere.
    EXPECT_EQ(insights.heardRight, QSet<QString>{u"heard"_s});
    EXPECT_EQ(Settings::standard().stringList(u"vocabularyIgnored"_s), QStringList{u"kafka"_s});
    // New entries are lower-cased, merged with the stored ones and sorted: "b", "Kafka" and "A"
    // added to "kafka" give a, b, kafka, with no second kafka.
    m.ignoreSuggestions({u"b"_s, u"Kafka"_s, u"A"_s});
    EXPECT_EQ(Settings::standard().stringList(u"vocabularyIgnored"_s), (QStringList{u"a"_s, u"b"_s, u"kafka"_s}));
}
