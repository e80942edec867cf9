/*
 * Checks how translated paragraphs are matched to a transcript and how they survive in a session's
 * translation.json. An entry belongs to a paragraph through its start time and source text, so an
 * edited paragraph loses its translation and becomes pending again. The first test works in
 * memory, the others go through SessionStore in a temporary home.
 */
#include "library/SessionStore.h"
#include "library/TranscriptTranslation.h"

#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

TEST(TranscriptTranslationTest, AnEntryCountsOnlyForTheSameStartAndText)
{
    const TranscriptParagraph p{1.5, 4, u"hello world"_s};
    TranscriptTranslation t{u"es"_s, {}};
    // The text is trimmed when it is set, so surrounding blanks and line breaks never reach the
    // reader.
    t.set(u"  hola mundo \n"_s, p);
    EXPECT_EQ(t.text(p), u"hola mundo"_s);
    EXPECT_FALSE(t.text({1.5, 4, u"hello world!"_s}));
    // The next double after 1.5 already misses: starts are compared exactly, without a tolerance.
    // Saving must therefore keep them to the last bit.
    EXPECT_FALSE(t.text({std::nextafter(1.5, 2.0), 4, u"hello world"_s}));
    EXPECT_TRUE(t.text({1.5, 99, u"hello world"_s}));  // the end is not compared

    // A blank translation is stored as an empty string, which differs from having no entry: the
    // paragraph counts as done and is not pending.
    t.set(u"\n "_s, TranscriptParagraph{0.5, 1, u"first"_s});
    ASSERT_EQ(t.paragraphs.size(), 2u);
    EXPECT_EQ(t.paragraphs[0].start, 0.5);  // sorted though added later
    EXPECT_EQ(t.text({0.5, 1, u"first"_s}), QString());  // empty, yet current
    // The first paragraph is current, the second has the start of an entry but another text, and
    // the third has no entry. That leaves two pending, in transcript order.
    const std::vector<TranscriptParagraph> all = {{0.5, 1, u"first"_s}, {1.5, 4, u"changed"_s}, {9, 10, u"new"_s}};
    const auto pending = t.pending(all);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].text, u"changed"_s);

    t.set(u"otra"_s, p);
    EXPECT_EQ(t.paragraphs.size(), 2u);  // replaced
    // Here the start alone decides: the entry at 1.5 stays although the text differs, and the one
    // at 0.5 goes.
    t.keepOnly({{1.5, 4, u"x"_s}});
    ASSERT_EQ(t.paragraphs.size(), 1u);
    EXPECT_EQ(t.paragraphs[0].start, 1.5);
    t.keepOnly({});
    EXPECT_TRUE(t.paragraphs.empty());
}

TEST(TranscriptTranslationTest, DuplicateStartsAndTheFileForm)
{
    TempHome home;
    SessionStore store{home.path(u"Sessions"_s)};
    const SessionMeta meta = store.create(RecordingKind::online, u"en-US"_s, QDateTime::currentDateTimeUtc());
    const QString path = store.folder(meta.id) + u"/translation.json"_s;

    // Written by hand, with two entries for the same start and source.
    writeFile(path, R"({"target":"es","paragraphs":[{"start":0.1,"source":"a","text":"uno"},{"start":0.1,"source":"a","text":"dos"}]})");
    auto t = store.translation(meta.id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text({0.1, 1, u"a"_s}), u"dos"_s);  // the later one counts
    t->set(u"tres"_s, {0.1, 1, u"a"_s});
    EXPECT_EQ(t->paragraphs.size(), 1u);  // both went

    // One third has no finite decimal form, so it shows whether the file holds enough digits to
    // give back the same double.
    t->set(u"x"_s, {1.0 / 3.0, 2, u"third"_s});
    EXPECT_FALSE(store.saveTranslation(*t, meta.id));
    EXPECT_EQ(store.translation(meta.id), t);  // the start reads back exactly
    const QByteArray bytes = readFile(path);
    // Pins the compact form, the order of the keys and 0.1 in its short spelling.
    EXPECT_TRUE(bytes.startsWith(R"({"target":"es","paragraphs":[{"start":0.1,"source":"a","text":"tres"})")) << bytes.toStdString();

    // No paragraphs, an entry without its source, and no JSON at all: the whole file is refused
    // instead of being read in part.
    for (const QByteArray& broken : {QByteArray(R"({"target":"es"})"),
                                     QByteArray(R"({"target":"es","paragraphs":[{"start":1,"text":"t"}]})"),
                                     QByteArray("nonsense")}) {
        writeFile(path, broken);
        EXPECT_FALSE(store.translation(meta.id)) << broken.toStdString();
    }
}

TEST(TranscriptTranslationTest, AFailedWriteIsReported)
{
    TempHome home;
    SessionStore store{home.path(u"Sessions"_s)};
    const SessionMeta meta = store.create(RecordingKind::online, u"en-US"_s, QDateTime::currentDateTimeUtc());
    // A folder where the file belongs: the atomic rename cannot replace it.
    QDir().mkpath(store.folder(meta.id) + u"/translation.json/inside"_s);
    // The translation is valid though empty, so the error can come from the write alone. A result
    // without a value would mean success.
    const auto error = store.saveTranslation(TranscriptTranslation{u"es"_s, {}}, meta.id);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
}
