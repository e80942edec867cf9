/*
 * Checks the requests LLMClient builds, without sending one: address, headers and JSON body for
 * both kinds of service, and the texts shown to the user when a request cannot be built or a reply
 * is an error. A case typically makes a client from a custom profile, calls request() with a
 * system text, a user text, an optional reasoning choice and a token limit, and looks at the
 * result. Tables list the variants, and the input is printed with a mismatch. A refused request
 * throws LLMError before there is anything to send.
 */
#include "ai/LLMClient.h"
#include "ai/LLMError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = ProviderProfile::Kind;

LLMClient client(Kind kind, const QString& base, const QString& model = u"m"_s, const QString& key = u"sk-1"_s)
{
    ProviderProfile p = ProviderProfile::custom();
    p.kind = kind;
    p.baseURL = base;
    p.model = model;
    return LLMClient(p, key);
}

QJsonObject body(const LLMClient::Request& r) { return QJsonDocument::fromJson(r.body).object(); }

// "(built)" stands for a request that was made without an error, so comparing it with an error
// text fails with a readable message. Exceptions other than LLMError pass through to the test.
QString notConfiguredText(const LLMClient& c)
{
    try {
        c.request(u"s"_s, u"u"_s, std::nullopt, 8192);
    } catch (const LLMError& e) {
        EXPECT_EQ(e.kind(), LLMError::Kind::notConfigured);
        return e.userText();
    }
    return u"(built)"_s;
}

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

// Blanks and trailing slashes are dropped before the path is added. For the Anthropic kind /v1 is
// added unless the address already ends in it: a base ending in /proxy becomes /proxy/v1/messages,
// while one ending in /v1/ becomes /v1/messages.
TEST(LLMRequest, Addresses)
{
    const std::tuple<Kind, QString, QString> cases[] = {
        {Kind::openAICompatible, u"https://api.x.test/v1"_s, u"https://api.x.test/v1/chat/completions"_s},
        {Kind::openAICompatible, u"  https://api.x.test/v1/ \t"_s, u"https://api.x.test/v1/chat/completions"_s},
        {Kind::anthropic, u"https://api.y.test/v1/"_s, u"https://api.y.test/v1/messages"_s},
        {Kind::anthropic, u"https://api.y.test"_s, u"https://api.y.test/v1/messages"_s},
        {Kind::anthropic, u"https://api.y.test/proxy"_s, u"https://api.y.test/proxy/v1/messages"_s},
    };
    for (const auto& [kind, base, url] : cases)
        EXPECT_EQ(client(kind, base).request(u"s"_s, u"u"_s, std::nullopt, 8192).request.url().toString(), url)
            << base.toStdString();
}

TEST(LLMRequest, WhatIsMissingIsSaidBeforeAnythingIsSent)
{
    EXPECT_EQ(notConfiguredText(client(Kind::openAICompatible, u"   "_s)), u"请先在设置里填写接口地址。"_s);
    // Both the address and the model are unusable here, and the address is named first. Slashes
    // alone count as no address.
    EXPECT_EQ(notConfiguredText(client(Kind::openAICompatible, u"//"_s, u" "_s)), u"请先在设置里填写接口地址。"_s);
    EXPECT_EQ(notConfiguredText(client(Kind::openAICompatible, u"https://x.test"_s, u"  "_s)),
              u"请先在设置里填写模型名称。"_s);
    EXPECT_EQ(notConfiguredText(client(Kind::openAICompatible, u"http://bad host/v1"_s)), u"接口地址格式不对。"_s);
    EXPECT_EQ(notConfiguredText(client(Kind::anthropic, u"api.y.test"_s)), u"接口地址格式不对。"_s);
}

// The key goes in the headers: only over an encrypted connection, or to this machine.
TEST(LLMRequest, AnAddressThatWouldExposeTheKeyIsRefusedBeforeAnythingIsSent)
{
    const QString plain = u"接口地址用的是不加密的 http://，API Key 会被别人看到。请改用 https://；只有这台电脑上的服务（localhost、127.0.0.1）可以用 http://。"_s;
    const QString scheme = u"接口地址要以 https:// 开头。"_s;
    // Two of the hosts merely begin with a loopback name and belong to another domain, so
    // comparing prefixes would let them through. The upper-case scheme must be treated like the
    // lower-case one.
    const std::pair<QString, QString> refused[] = {
        {u"http://api.x.test/v1"_s, plain},
        {u"HTTP://api.x.test/v1"_s, plain},
        {u"http://192.168.1.20:3000/v1"_s, plain},
        {u"http://127.0.0.1.evil.test/v1"_s, plain},
        {u"http://localhost.evil.test/v1"_s, plain},
        {u"ftp://api.x.test/v1"_s, scheme},
        {u"ws://127.0.0.1:8080/v1"_s, scheme},
        {u"file:///etc/v1"_s, scheme},
    };
    for (const auto& [base, text] : refused) {
        // The rule must not depend on the kind of service, and the check used on its own must give
        // the same text as building the request.
        for (Kind kind : {Kind::openAICompatible, Kind::anthropic})
            EXPECT_EQ(notConfiguredText(client(kind, base)), text) << base.toStdString();
        EXPECT_EQ(ProviderProfile::addressProblem(base), text) << base.toStdString();
    }
    // The loopback forms that may go unencrypted: the name in either case, addresses beginning
    // with 127 and the bracketed IPv6 one, with or without a port.
    for (const QString& base : {u"https://api.x.test/v1"_s, u"http://localhost:11434/v1"_s, u"http://LOCALHOST/v1"_s,
                                u"http://127.0.0.1:8080/v1"_s, u"http://127.1.2.3/v1"_s, u"http://[::1]:9/v1"_s}) {
        EXPECT_NO_THROW(client(Kind::openAICompatible, base).request(u"s"_s, u"u"_s, std::nullopt, 8192))
            << base.toStdString();
        EXPECT_EQ(ProviderProfile::addressProblem(base), std::nullopt) << base.toStdString();
    }
    // A blank address is not wrong yet, only missing: the request says so in its own words.
    EXPECT_EQ(ProviderProfile::addressProblem(u"  "_s), std::nullopt);
}

TEST(LLMRequest, OpenAICompatibleBodyAndHeaders)
{
    // The blanks around the model name must come through unchanged: a blank name is refused, but a
    // filled one is sent as typed.
    const auto r = client(Kind::openAICompatible, u"https://x.test/v1"_s, u" Model-X "_s)
                       .request(u"be brief"_s, u"hello"_s, std::nullopt, 8192);
    EXPECT_EQ(body(r), json(R"({"model":" Model-X ","stream":true,"messages":[
        {"role":"system","content":"be brief"},{"role":"user","content":"hello"}]})"));
    EXPECT_EQ(r.request.rawHeader("Authorization"), "Bearer sk-1");
    EXPECT_EQ(r.request.rawHeader("Content-Type"), "application/json");
    EXPECT_EQ(r.request.rawHeader("Accept"), "text/event-stream");
    EXPECT_EQ(r.request.transferTimeout(), 600'000);
    const auto keyless = client(Kind::openAICompatible, u"http://localhost:11434/v1"_s, u"m"_s, {})
                             .request(u"s"_s, u"u"_s, std::nullopt, 8192);
    // With no key the header is left out altogether, unlike the Anthropic kind, which sends an
    // empty one.
    EXPECT_FALSE(keyless.request.hasRawHeader("Authorization"));
}

TEST(LLMRequest, AnthropicBodyAndHeaders)
{
    const auto r = client(Kind::anthropic, u"https://y.test"_s, u"claude-x"_s).request(u"sys"_s, u"hi"_s, false, 8192);
    EXPECT_EQ(body(r), json(R"({"model":"claude-x","stream":true,"max_tokens":8192,"system":"sys",
        "messages":[{"role":"user","content":"hi"}]})"));
    EXPECT_EQ(r.request.rawHeader("x-api-key"), "sk-1");
    EXPECT_EQ(r.request.rawHeader("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(r.request.hasRawHeader("Authorization"));

    const auto thinking = client(Kind::anthropic, u"https://y.test"_s).request(u"s"_s, u"u"_s, true, 8192);
    // The reasoning budget comes on top of the answer's limit: 8192 + 6000 = 14192.
    EXPECT_EQ(body(thinking)[u"max_tokens"_s].toInt(), 14192);
    EXPECT_EQ(body(thinking)[u"thinking"_s].toObject(), json(R"({"type":"enabled","budget_tokens":6000})"));

    const auto keyless = client(Kind::anthropic, u"https://y.test"_s, u"m"_s, {}).request(u"s"_s, u"u"_s, {}, 8192);
    EXPECT_TRUE(keyless.request.hasRawHeader("x-api-key"));
    EXPECT_EQ(keyless.request.rawHeader("x-api-key"), "");
}

// Model names are matched without regard to case, and glm wins over qwen, as the mixed name shows.
// No choice adds nothing, and some models get a field for one choice only: gpt-5-mini adds one for
// false and none for true. On the Anthropic kind a glm name still gets the Anthropic form.
TEST(LLMRequest, ReasoningSettingsPerModel)
{
    const std::tuple<Kind, QString, std::optional<bool>, const char*> cases[] = {
        {Kind::openAICompatible, u"GLM-4.6"_s, false, R"({"thinking":{"type":"disabled"}})"},
        {Kind::openAICompatible, u"glm-4.6"_s, true, R"({"thinking":{"type":"enabled"}})"},
        {Kind::openAICompatible, u"Qwen3-32B"_s, true, R"({"enable_thinking":true})"},
        {Kind::openAICompatible, u"qwen-max"_s, false, R"({"enable_thinking":false})"},
        {Kind::openAICompatible, u"qwen-glm-mix"_s, true, R"({"thinking":{"type":"enabled"}})"},
        {Kind::openAICompatible, u"gpt-5-mini"_s, true, "{}"},
        {Kind::openAICompatible, u"gpt-5-mini"_s, false, R"({"reasoning_effort":"low"})"},
        {Kind::openAICompatible, u"o4-mini"_s, false, R"({"reasoning_effort":"low"})"},
        {Kind::openAICompatible, u"o1"_s, false, "{}"},
        {Kind::openAICompatible, u"o1"_s, true, "{}"},
        {Kind::openAICompatible, u"glm-4.6"_s, std::nullopt, "{}"},
        {Kind::anthropic, u"claude"_s, false, "{}"},
        {Kind::anthropic, u"glm-on-anthropic"_s, true, R"({"thinking":{"type":"enabled","budget_tokens":6000}})"},
    };
    for (const auto& [kind, model, thinking, expected] : cases) {
        const auto r = client(kind, u"https://x.test/v1"_s, model).request(u"s"_s, u"u"_s, thinking, 8192);
        // Takes away what a request carries anyway, so what is left is the part the reasoning
        // choice added and can be compared whole; an unexpected extra field fails the test.
        QJsonObject extra = body(r);
        for (const char* k : {"model", "stream", "messages", "system", "max_tokens"})
            extra.remove(QString::fromLatin1(k));
        EXPECT_EQ(extra, json(expected)) << model.toStdString();
    }
}

TEST(LLMRequest, TheLocalProfileGetsSamplingAndNeverReasoning)
{
    LLMClient local(ProviderProfile::localAI(), {});
    // The address and key are given here and not by the profile; the key then shows up in the
    // Authorization header checked below.
    const auto aimed = local.aimedAt(u"http://127.0.0.1:5000/v1"_s, u"k"_s);
    for (std::optional<bool> thinking : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        const QJsonObject b = body(aimed.request(u"s"_s, u"u"_s, thinking, 8192));
        EXPECT_FALSE(b.contains(u"enable_thinking"_s));  // "Qwen3.5 4B" would get it elsewhere
        EXPECT_EQ(b[u"max_tokens"_s].toInt(), 8192);
        EXPECT_EQ(b[u"top_k"_s].toInt(), 20);
        EXPECT_DOUBLE_EQ(b[u"temperature"_s].toDouble(), 0.7);
    }
    EXPECT_EQ(aimed.request(u"s"_s, u"u"_s, {}, 8192).request.rawHeader("Authorization"), "Bearer k");
    EXPECT_EQ(local.parallelCalls(), 2);
    EXPECT_EQ(client(Kind::openAICompatible, u"https://x.test"_s).parallelCalls(), 3);
}

// In order: an error object's message, an error that is itself a string, an object with no message
// given back as compact JSON, and a reply with no error, which gives none.
TEST(LLMRequest, ErrorTextInAReply)
{
    EXPECT_EQ(LLMClient::errorText(json(R"({"error":{"message":"bad key","code":401}})")), u"bad key"_s);
    EXPECT_EQ(LLMClient::errorText(json(R"({"error":"plain"})")), u"plain"_s);
    EXPECT_EQ(LLMClient::errorText(json(R"({"error":{"code":42}})")), u"{\"code\":42}"_s);
    EXPECT_FALSE(LLMClient::errorText(json(R"({"choices":[]})")));
}

TEST(LLMRequest, UserTexts)
{
    EXPECT_EQ(LLMError::http(401, u"bad key"_s).userText(), u"接口返回错误 401：bad key"_s);
    EXPECT_EQ(LLMError::http(0, u"m"_s).userText(), u"接口返回错误 0：m"_s);
    const QString hint =
        u"\n\n这是接口那边的账户余额不够了，不是 Orlatch 的问题。自建的 new-api 请在后台「用户管理」里给自己的账号加额度。"_s;
    EXPECT_EQ(LLMError::http(429, u"You exceeded your current Quota"_s).userText(),
              u"接口返回错误 429：You exceeded your current Quota"_s + hint);
    // 1,000 characters with the words about the balance at the very end, past the cut at 300. The
    // hint is still expected, so it may not depend on the shortened text.
    const QString long1000 = QString(996, u'x') + u"额度不足"_s;
    EXPECT_EQ(LLMError::http(403, long1000).userText(), u"接口返回错误 403："_s + QString(300, u'x') + hint);
    // Cut after 300 user-perceived characters, never inside one.
    QString accented;
    // Each character is two code units, a letter and a combining accent, so 400 make 800 units and
    // a cut after 300 characters keeps 600.
    for (int i = 0; i < 400; ++i)
        accented += u"e\u0301"_s;
    EXPECT_EQ(LLMError::http(500, accented).userText(), u"接口返回错误 500："_s + accented.left(600));
    EXPECT_EQ(LLMError::empty().userText(), u"接口没有返回内容。"_s);
    EXPECT_EQ(LLMError::stalled().userText(),
              u"AI 接口几分钟没有回应，已经自动重试过一次。可能是接口那边卡住了，稍后再试，或在设置里换一个接口。"_s);
    EXPECT_EQ(LLMError::notConfigured(u"说明"_s).userText(), u"说明"_s);
}
