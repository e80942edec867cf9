#include "ai/LLMClient.h"
#include "ai/LLMError.h"
#include "ai/ProviderProfile.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "platform/translate/ApertiumTranslator.h"
#include "platform/translate/LocalModelTranslator.h"

#include "support/Await.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The session and the text are taken by value, so the coroutine frame keeps them alive across the
// suspension. The flag is a plain pointer and must outlive the task. It is set after the answer
// has arrived, which lets a test see that the work is still waiting.
QCoro::Task<std::vector<TranslationResponse>> translateMarking(std::shared_ptr<TranslationSession> s, QString text,
                                                               bool* done)
{
    std::vector<TranslationRequest> requests{{text, QStringLiteral("0")}};
    auto r = co_await s->translations(requests);
    *done = true;
    co_return r;
}

class LocalModelTranslatorTest : public ::testing::Test {
protected:
    // Declared first because the record and script paths below are built from it, and members are
    // initialised in declaration order.
    TempHome home;
    ScopedEnv path{"PATH", QByteArray(ORLATCH_STANDIN_DIR) + ':' + qgetenv("PATH")};
    ScopedEnv record{"LLAMA_STANDIN_RECORD", QFile::encodeName(home.path(u"record"_s))};
    ScopedEnv script{"LLAMA_STANDIN_SCRIPT", QFile::encodeName(home.path(u"script.json"_s))};
    std::unique_ptr<LocalAIServer> server;
    bool serverInstalled = true;
    bool modelReady = true;
    // The callbacks capture the fixture and read the flags when called, so a test can change
    // availability after the translator has been built.
    LocalModelTranslator local{{[this] { return serverInstalled; }, [this] { return modelReady; }}};

    LocalModelTranslatorTest()
    {
        ModelSpec chatModel = ModelSpec::chat();
        chatModel.folderPath += u"-test"_s;
        // The spec's size matches the 16 bytes written next, and the folder suffix keeps this file
        // apart from the regular model folder.
        chatModel.fileBytes = 16;
        writeFile(chatModel.modelFile(), QByteArray(16, 'g'));
        server = std::make_unique<LocalAIServer>(chatModel);
        server->setTiming({20ms, 20ms, 10s, 10s});
        // LLMClient gets a raw pointer while the fixture keeps ownership.
        LLMClient::setLocalRuntime(server.get());
    }
    ~LocalModelTranslatorTest() override
    {
        // Detach the runtime before the server stops and is destroyed, or LLMClient would keep a
        // dangling pointer.
        LLMClient::setLocalRuntime(nullptr);
        server->stop();
    }

    // Replies are keyed by the source text, so a test has to use exactly the string it later
    // translates, line breaks included.
    void setReplies(const QJsonObject& replies)
    {
        writeFile(home.path(u"script.json"_s), QJsonDocument(QJsonObject{{u"replies"_s, replies}}).toJson());
    }
    // The messages of the last chat request the server got.
    QJsonArray lastMessages() const
    {
        const QStringList files = QDir(home.path(u"record"_s)).entryList({u"*-chat.json"_s});
        // With no request recorded the result is an empty array, which the hold test relies on.
        if (files.isEmpty())
            return {};
        return QJsonDocument::fromJson(readFile(home.path(u"record/"_s) + files.first()))
            .object()
            .value(u"messages"_s)
            .toArray();
    }
};

}  // namespace

TEST_F(LocalModelTranslatorTest, AvailabilityFollowsTheServerAndTheModel)
{
    struct Case {
        bool server, model;
        QString source, target;
        LanguageStatus status;
    };
    // A missing model still counts as "supported", since it can be obtained; a missing server
    // makes the pair "unsupported". Equal source and target are refused even with both present.
    const std::vector<Case> cases = {
        {true, true, u"zh-Hans"_s, u"en"_s, LanguageStatus::installed},
        {true, true, u"en"_s, u"zh-Hant"_s, LanguageStatus::installed},
        {true, true, u"ja"_s, u"ko"_s, LanguageStatus::installed},
        {true, true, u"zh-Hans"_s, u"zh-Hans"_s, LanguageStatus::unsupported},
        {true, true, u"yue"_s, u"en"_s, LanguageStatus::unsupported},
        {true, false, u"zh-Hans"_s, u"en"_s, LanguageStatus::supported},
        {false, true, u"zh-Hans"_s, u"en"_s, LanguageStatus::unsupported}};
    for (const Case& c : cases) {
        serverInstalled = c.server;
        modelReady = c.model;
        EXPECT_EQ(await(local.status(c.source, c.target)), c.status)
            << c.source.toStdString() << "→" << c.target.toStdString() << " " << c.server << c.model;
    }
    // The last case left serverInstalled false, so from here on both server and model are absent.
    modelReady = false;
    EXPECT_THROW(await(local.prepareTranslation(u"zh-Hans"_s, u"en"_s)), TranslationError);
    EXPECT_FALSE(local.session(u"zh-Hans"_s, u"en"_s));
}

TEST_F(LocalModelTranslatorTest, ChineseAndEnglishBatchesWithTheGoldenPrompt)
{
    setReplies({{u"你好。\n今天开会。"_s, u"Hello.\nWe meet today."_s},
                {u"谢谢大家"_s, u"Thank you all"_s},
                {u"Good morning"_s, u"早上好"_s}});
    const auto zhEn = local.session(u"zh-Hans"_s, u"en"_s);
    ASSERT_TRUE(zhEn);
    const auto replies = await(zhEn->translations({{u"你好。\n今天开会。"_s, u"0"_s}, {u"谢谢大家"_s, u"1"_s}}));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].clientIdentifier, u"0"_s);
    EXPECT_EQ(replies[0].targetText, u"Hello.\nWe meet today."_s);
    EXPECT_EQ(replies[1].targetText, u"Thank you all"_s);

    // The text travels only in the JSON body; the prompt is pinned.
    const QJsonArray messages = lastMessages();
    const QByteArray golden = readFile(QStringLiteral(ORLATCH_TRANSLATE_GOLDEN_DIR) + u"/local-zh-Hans-en.json"_s);
    // Both sides go through QJsonDocument, so whitespace and key order in the golden file do not
    // matter, but the message content and order do.
    EXPECT_EQ(QJsonDocument(messages).toJson(), QJsonDocument::fromJson(golden).toJson())
        << QJsonDocument(messages).toJson().toStdString();

    const auto enZh = local.session(u"en"_s, u"zh-Hans"_s);
    const auto back = await(enZh->translations({{u"Good morning"_s, u"5"_s}}));
    EXPECT_EQ(back.at(0).targetText, u"早上好"_s);
    EXPECT_TRUE(lastMessages().at(0).toObject().value(u"content"_s).toString().contains(u"into Simplified Chinese"_s));
}

TEST_F(LocalModelTranslatorTest, HeldWhileARecordingNeedsTheModel)
{
    setReplies({{u"开始"_s, u"Start"_s}});
    const auto session = local.session(u"zh-Hans"_s, u"en"_s);
    // The hold must be in place before the translation starts, or the request could reach the
    // server at once.
    server->setHold(true);  // what the app model does while a recording runs
    bool done = false;
    auto run = translateMarking(session, u"开始"_s, &done);
    // The condition is never true, so this simply lets 200 ms pass. The checks after it show that
    // the hold kept the server from starting, not merely from answering.
    waitUntil([] { return false; }, 200ms);  // many hold steps go by
    EXPECT_FALSE(done);
    EXPECT_FALSE(server->processId());
    EXPECT_TRUE(lastMessages().isEmpty());
    server->setHold(false);  // the recording ended
    const auto replies = await(std::move(run));
    EXPECT_EQ(replies.at(0).targetText, u"Start"_s);
    EXPECT_EQ(server->inFlight(), 0);  // released after the answer
}

TEST_F(LocalModelTranslatorTest, CombinedPrefersApertiumThenTheLocalModel)
{
    setReplies({{u"早上好"_s, u"Good morning"_s}});
    // This translator has its own local part with constant availability, independent of the
    // fixture's flags. Its requests still reach the fixture's server through the runtime
    // registered with LLMClient.
    CombinedTranslator both(std::make_unique<ApertiumTranslator>(),
                            std::make_unique<LocalModelTranslator>(
                                LocalModelTranslator::Availability{[] { return true; }, [] { return true; }}));
    EXPECT_EQ(await(both.status(u"en"_s, u"es"_s)), LanguageStatus::installed);
    EXPECT_EQ(await(both.status(u"zh-Hans"_s, u"en"_s)), LanguageStatus::installed);
    EXPECT_EQ(await(both.status(u"xx"_s, u"en"_s)), LanguageStatus::unsupported);
    const auto zh = both.session(u"zh-Hans"_s, u"en"_s);
    EXPECT_EQ(await(zh->translations({{u"早上好"_s, u"3"_s}})).at(0).targetText, u"Good morning"_s);
    const auto es = both.session(u"en"_s, u"es"_s);
    EXPECT_EQ(await(es->translations({{u"Good morning."_s, u"3"_s}})).at(0).targetText, u"Buenos días."_s);
    EXPECT_TRUE(lastMessages().size() == 2);  // Spanish did not go to the model
}

