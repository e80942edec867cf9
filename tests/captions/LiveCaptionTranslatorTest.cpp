/*
 * Drives LiveCaptionTranslator through two back ends: Apertium for pair states, batching, reset
 * and downloads, and a local model server run from a script for failing batches. The order is the
 * same throughout: prepare() settles a language pair and its state, translate() marks segment
 * indices as busy, and the answers arrive later. The tests therefore wait for busy() to empty
 * before reading translations() or failures(). Both fixtures create a TempHome first, so it exists
 * before the translators are built and outlives them.
 */
#include "ai/LLMClient.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "captions/LiveCaptionTranslator.h"
#include "platform/translate/ApertiumTranslator.h"
#include "platform/translate/LocalModelTranslator.h"

#include "CaptionTesting.h"
#include "support/Await.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = LiveCaptionTranslator::State::Kind;

namespace {

// Makes n segments of one second each, their texts repeating after five. Index 7 gets sentence 7 %
// 5 = 2, the one about the cat, which a later test recognises by its Spanish opening.
std::vector<TranscriptSegment> english(int n)
{
    static const QStringList sentences = {u"Good morning."_s, u"Thank you very much."_s, u"The cat is on the table."_s,
                                          u"Where is the station?"_s, u"I like the music."_s};
    std::vector<TranscriptSegment> out;
    for (int i = 0; i < n; ++i)
        out.push_back({double(i), double(i + 1), sentences[i % sentences.size()]});
    return out;
}

// Members are built in declaration order, so the back end must stay above the translator that is
// constructed with it.
class LiveCaptionTranslatorTest : public ::testing::Test {
protected:
    TempHome home;
    ApertiumTranslator apertium;
    LiveCaptionTranslator translator{apertium};

    // A failed ASSERT leaves just this helper, not the calling test, which then runs on in a state
    // that is not ready.
    void readyForSpanish()
    {
        await(translator.prepare(u"en"_s, u"es"_s));
        ASSERT_EQ(translator.state().kind, Kind::ready);
    }
};

}  // namespace

TEST_F(LiveCaptionTranslatorTest, PreparingGivesTheStateOfThePair)
{
    struct Case {
        QString source, target;
        LiveCaptionTranslator::State state;
    };
    // A ready state carries no languages, while the other two kinds name the pair so it can be
    // shown. English to en-GB is unsupported because both are the same language.
    const std::vector<Case> cases = {
        {u"en"_s, u"es"_s, {Kind::ready, {}, {}}},
        {u"en"_s, u"ca"_s, {Kind::needsDownload, u"en"_s, u"ca"_s}},
        {u"en"_s, u"ja"_s, {Kind::unsupported, u"en"_s, u"ja"_s}},
        {u"en"_s, u"en-GB"_s, {Kind::unsupported, u"en"_s, u"en-GB"_s}}};
    // One translator serves the whole table, so each preparation must also replace the state left
    // by the row before.
    for (const Case& c : cases) {
        await(translator.prepare(c.source, c.target));
        EXPECT_EQ(translator.state(), c.state) << c.target.toStdString();
    }
}

TEST_F(LiveCaptionTranslatorTest, SendsTheNewestThreeAndKeepsTheNewestNine)
{
    readyForSpanish();
    const auto ten = english(10);
    translator.translate(ten);
    // Ten segments have the indices 0 to 9, and the newest three are marked before translate()
    // returns. That is why busy() can be checked without waiting.
    EXPECT_EQ(translator.busy(), (QSet<int>{7, 8, 9}));
    translator.translate(ten);  // under way: nothing new
    EXPECT_EQ(translator.busy(), (QSet<int>{7, 8, 9}));
    ASSERT_TRUE(waitUntil([&] { return translator.busy().isEmpty(); }));
    EXPECT_EQ(translator.translations().keys(), (QList<int>{7, 8, 9}));
    EXPECT_TRUE(translator.translations().value(7).startsWith(u"El gato"_s)) << translator.translations().value(7).toStdString();

    // The newest three are now 8, 9 and 10. The first two already have translations, so 10 alone
    // is sent.
    auto eleven = english(11);
    translator.translate(eleven);
    EXPECT_EQ(translator.busy(), QSet<int>{10});
    ASSERT_TRUE(waitUntil([&] { return translator.busy().isEmpty(); }));

    // With 20 segments the newest nine start at 20 - 9 = 11, so 7 to 10 are dropped. Of the nine,
    // 17 to 19 are sent, and 11 to 16 stay without a translation.
    translator.translate(english(20));
    ASSERT_TRUE(waitUntil([&] { return translator.busy().isEmpty(); }));
    EXPECT_EQ(translator.translations().keys(), (QList<int>{17, 18, 19}));  // below 11 dropped
    EXPECT_EQ(translator.failures(), 0);
}

TEST_F(LiveCaptionTranslatorTest, AResetDropsTheBatchUnderWay)
{
    readyForSpanish();
    translator.translate(english(3));
    // The batch is still busy here. Its late answers must neither fill in translations nor count
    // as failures after the reset.
    translator.reset();
    EXPECT_EQ(translator.state().kind, Kind::idle);
    EXPECT_TRUE(translator.busy().isEmpty());
    // The condition is never true, so this waits out the full 1.5 seconds, and the result is
    // ignored on purpose.
    waitUntil([] { return false; }, 1500ms);  // the pipeline's answers arrive meanwhile
    EXPECT_TRUE(translator.translations().isEmpty());
    EXPECT_EQ(translator.failures(), 0);
}

TEST_F(LiveCaptionTranslatorTest, TheDownloadIsHandedOnAndItsResultComesBack)
{
    int shown = 0;
    // Counts how often the request leads to the record page, to tell an ignored request from one
    // passed on.
    translator.showRecordPage = [&] { ++shown; };
    await(translator.prepare(u"en"_s, u"es"_s));
    translator.requestDownload();  // ready: nothing to download
    EXPECT_FALSE(translator.download());
    EXPECT_EQ(shown, 0);

    await(translator.prepare(u"en"_s, u"ca"_s));
    translator.requestDownload();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(translator.download());
    EXPECT_EQ(*translator.download(), (LiveCaptionTranslator::Pair{u"en"_s, u"ca"_s}));

    // An error ends the pending download but leaves the pair at needsDownload, so the user can ask
    // again. The reason goes to the log.
    translator.downloadFinished(u"the install was refused"_s);
    EXPECT_FALSE(translator.download());
    EXPECT_EQ(translator.state().kind, Kind::needsDownload);
    EXPECT_TRUE(appLogText().contains(u"caption translation download en→ca: the install was refused"_s));

    // Without an error a fresh check runs (here the pack is still missing).
    translator.downloadFinished(std::nullopt);
    // downloadFinished() returns nothing to await, so the test polls until the new check has set
    // the pair, then reads the state.
    ASSERT_TRUE(waitUntil([&] { return translator.pair().has_value(); }));
    EXPECT_EQ(*translator.pair(), (LiveCaptionTranslator::Pair{u"en"_s, u"ca"_s}));
    EXPECT_EQ(translator.state(), (LiveCaptionTranslator::State{Kind::needsDownload, u"en"_s, u"ca"_s}));
}

// Failed batches, from the local model server failing to start.
class LiveCaptionFailureTest : public ::testing::Test {
protected:
    TempHome home;
    // The old PATH is read before ScopedEnv changes it. With the test directory in front, a
    // program of the same name there is found before an installed one.
    ScopedEnv path{"PATH", QByteArray(ORLATCH_STANDIN_DIR) + ':' + qgetenv("PATH")};
    ScopedEnv script{"LLAMA_STANDIN_SCRIPT", QFile::encodeName(home.path(u"script.json"_s))};
    std::unique_ptr<LocalAIServer> server;
    LocalModelTranslator local{{[] { return true; }, [] { return true; }}};
    LiveCaptionTranslator translator{local};

    // The spec gets its own folder and a size of 16 bytes, equal to the file written for it, so a
    // tiny file can pass for the model.
    LiveCaptionFailureTest()
    {
        ModelSpec chatModel = ModelSpec::chat();
        chatModel.folderPath += u"-test"_s;
        chatModel.fileBytes = 16;
        writeFile(chatModel.modelFile(), QByteArray(16, 'g'));
        server = std::make_unique<LocalAIServer>(chatModel);
        server->setTiming({20ms, 20ms, 10s, 10s});
        LLMClient::setLocalRuntime(server.get());
    }
    // LLMClient was given a raw pointer, so it is cleared before the server stops and is
    // destroyed.
    ~LiveCaptionFailureTest() override
    {
        LLMClient::setLocalRuntime(nullptr);
        server->stop();
    }
    // Rewrites the script file. A failure at start affects the next start of the server and not a
    // process already running.
    void serverFails(bool fails)
    {
        writeFile(home.path(u"script.json"_s), fails ? R"({"exitAtStart": 1})" : R"({"reply": ["Hola"]})");
    }
    // Runs one batch to its end, whether it succeeds or fails, since both empty busy(). The first
    // check matters: if nothing had been sent, the wait would succeed at once and prove nothing.
    void batch(int segments)
    {
        translator.translate(english(segments));
        ASSERT_FALSE(translator.busy().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return translator.busy().isEmpty(); }, 30s));
    }
};

TEST_F(LiveCaptionFailureTest, ThreeFailuresInARowStopTheTranslation)
{
    await(translator.prepare(u"zh-Hans"_s, u"en"_s));
    ASSERT_EQ(translator.state().kind, Kind::ready);
    serverFails(true);
    batch(1);
    batch(1);
    EXPECT_EQ(translator.failures(), 2);
    // One good batch sets the count from 2 back to 0, so the limit applies to failures in a row
    // and not to their total.
    serverFails(false);
    batch(2);  // segment 1 is new; 0 is tried again too
    EXPECT_EQ(translator.failures(), 0);
    EXPECT_EQ(translator.translations().value(0), u"Hola"_s);
    serverFails(true);
    // The server from the good batch is still up and would go on answering. Stopping it forces a
    // new start, which now fails.
    server->stop();
    // Segment 2 is new and stays untranslated after a failure, so repeating the same call has
    // something to send. Two failures leave the state ready, the third turns it to failed.
    batch(3);
    batch(3);
    EXPECT_EQ(translator.state().kind, Kind::ready);
    batch(3);
    EXPECT_EQ(translator.state().kind, Kind::failed);
    EXPECT_TRUE(appLogText().contains(u"caption translation (3 in a row): "_s));
    translator.translate(english(5));
    EXPECT_TRUE(translator.busy().isEmpty());  // nothing more until a new preparation
}

TEST_F(LiveCaptionFailureTest, ABlankAnswerIsAnEmptyTranslation)
{
    writeFile(home.path(u"script.json"_s), R"({"reply": ["  ", "\n"]})");
    await(translator.prepare(u"zh-Hans"_s, u"en"_s));
    batch(1);
    EXPECT_EQ(translator.failures(), 0);
    // Asked separately because value() also gives an empty string for a missing key. The blank
    // answer has to be stored, otherwise the segment would count as untranslated.
    ASSERT_TRUE(translator.translations().contains(0));
    EXPECT_EQ(translator.translations().value(0), QString());
}
