#include "ai/ProviderProfile.h"
#include "base/JsonReader.h"

#include <QJsonDocument>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST(ProviderProfile, WritesAllSevenKeysWithAnUpperCaseId)
{
    const ProviderProfile p{QUuid::fromString(u"6f2b1a4e-3c1d-4e0a-9b7c-5a1d0e0c0a12"_s), u"Mine"_s,
                            ProviderProfile::Kind::anthropic, u" https://x/v1 "_s, u"claude"_s, 64000, false};
    const QJsonObject o = p.toJson();
    EXPECT_EQ(o.keys(), (QStringList{u"baseURL"_s, u"contextTokens"_s, u"deepThinking"_s, u"id"_s, u"kind"_s,
                                     u"model"_s, u"name"_s}));
    EXPECT_EQ(o[u"id"_s].toString(), u"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A12"_s);
    EXPECT_EQ(o[u"kind"_s].toString(), u"anthropic"_s);
    EXPECT_EQ(o[u"baseURL"_s].toString(), u" https://x/v1 "_s);
    EXPECT_EQ(ProviderProfile::fromJson(o), p);
}

TEST(ProviderProfile, MissingOptionalKeysReadAsTheirDefaults)
{
    const auto p = ProviderProfile::fromJson(parse(
        R"({"id":"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A12","name":"n","kind":"openAICompatible","baseURL":"b","model":""})"));
    EXPECT_EQ(p.contextTokens, 100000);
    EXPECT_TRUE(p.deepThinking);
    EXPECT_EQ(p.kind, ProviderProfile::Kind::openAICompatible);
}

TEST(ProviderProfile, AMissingRequiredKeyOrAWrongTypeFailsTheRead)
{
    const char* bad[] = {
        R"({"name":"n","kind":"openAICompatible","baseURL":"b","model":""})",
        R"({"id":"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A12","name":"n","kind":"openAICompatible","baseURL":"b"})",
        R"({"id":"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A12","name":"n","kind":"gemini","baseURL":"b","model":""})",
        R"({"id":"not-an-id","name":"n","kind":"anthropic","baseURL":"b","model":""})",
        R"({"id":"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A12","name":"n","kind":"anthropic","baseURL":"b","model":"","contextTokens":"big"})",
    };
    for (const char* json : bad)
        EXPECT_THROW(ProviderProfile::fromJson(parse(json)), Json::DecodeError) << json;
}

TEST(ProviderProfile, KindsAndLabels)
{
    EXPECT_EQ(ProviderProfile::allKinds(),
              (QList{ProviderProfile::Kind::openAICompatible, ProviderProfile::Kind::anthropic}));
    EXPECT_EQ(ProviderProfile::label(ProviderProfile::Kind::openAICompatible), u"OpenAI 兼容"_s);
    EXPECT_EQ(ProviderProfile::label(ProviderProfile::Kind::anthropic), u"Anthropic"_s);
}

TEST(ProviderProfile, TheLocalProfileIsKnownByItsIdAlone)
{
    const ProviderProfile local = ProviderProfile::localAI();
    EXPECT_EQ(ProviderProfile::idText(local.id), u"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A11"_s);
    EXPECT_EQ(local.baseURL, u"orlatch-local"_s);
    EXPECT_EQ(local.model, u"Qwen3.5 4B"_s);
    EXPECT_EQ(local.contextTokens, 24000);
    EXPECT_FALSE(local.deepThinking);
    EXPECT_TRUE(local.isLocalAI());
    ProviderProfile other = ProviderProfile::custom();
    EXPECT_FALSE(other.isLocalAI());
    other.id = ProviderProfile::localAIID();
    EXPECT_TRUE(other.isLocalAI());
}

TEST(ProviderProfile, CustomIsBlankWithAFreshId)
{
    const ProviderProfile a = ProviderProfile::custom();
    const ProviderProfile b = ProviderProfile::custom();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, u"自定义"_s);
    EXPECT_TRUE(a.baseURL.isEmpty() && a.model.isEmpty());
    EXPECT_EQ(a.contextTokens, 100000);
    EXPECT_TRUE(a.deepThinking);
}

TEST(ProviderProfile, PresetsAreCompleteAndSayWhichModelNamesAreGuessed)
{
    const auto& presets = ProviderProfile::presets();
    const struct {
        QString name, path, model;
        qint64 context;
        bool guessed;  // a dated name the user checks against the service's documents
    } expected[] = {
        {u"OpenAI"_s, u"/v1"_s, u"gpt-5"_s, 400000, true},
        {u"Anthropic"_s, u""_s, u"claude-sonnet-4-5"_s, 200000, true},
        {u"Gemini"_s, u"/v1beta/openai"_s, u"gemini-2.5-flash"_s, 1000000, true},
        {u"OpenRouter"_s, u"/api/v1"_s, u"openrouter/auto"_s, 100000, false},
        {u"DeepSeek"_s, u"/v1"_s, u"deepseek-chat"_s, 128000, false},
        {u"智谱"_s, u"/api/paas/v4"_s, u"glm-4.6"_s, 128000, true},
        {u"通义千问"_s, u"/compatible-mode/v1"_s, u"qwen-plus"_s, 128000, false},
        {u"Kimi"_s, u"/v1"_s, u"kimi-latest"_s, 128000, true},
        {u"Ollama（本机）"_s, u"/v1"_s, u"qwen3"_s, 32000, true},
    };
    ASSERT_EQ(presets.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ProviderProfile& p = presets[qsizetype(i)];
        EXPECT_EQ(p.name, expected[i].name);
        EXPECT_EQ(QUrl(p.baseURL).path(), expected[i].path) << i;
        EXPECT_EQ(p.kind, i == 1 ? ProviderProfile::Kind::anthropic : ProviderProfile::Kind::openAICompatible);
        EXPECT_EQ(p.model, expected[i].model) << i;
        EXPECT_EQ(p.contextTokens, expected[i].context) << i;
        EXPECT_TRUE(p.deepThinking);
        EXPECT_EQ(ProviderProfile::isGuessedPresetModel(p.baseURL, p.model), expected[i].guessed) << i;
        EXPECT_EQ(ProviderProfile::isGuessedPresetModel(p.baseURL + u" "_s, u" "_s + p.model), expected[i].guessed) << i;
        EXPECT_FALSE(ProviderProfile::isGuessedPresetModel(p.baseURL, p.model + u"-mine"_s)) << "the user's own name";
    }
    EXPECT_EQ(presets[8].baseURL, u"http://localhost:11434/v1"_s);
    // The same name at another address is the user's, not the preset's.
    EXPECT_FALSE(ProviderProfile::isGuessedPresetModel(u"https://relay.example.test/v1"_s, u"gpt-5"_s));
}

TEST(ProviderProfile, KeyPages)
{
    const auto& presets = ProviderProfile::presets();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(ProviderProfile::keyPageURL(presets[i].baseURL).has_value()) << i;
    EXPECT_FALSE(ProviderProfile::keyPageURL(presets[8].baseURL));  // Ollama issues no keys

    const auto openAI = ProviderProfile::keyPageURL(presets[0].baseURL);
    const QString host = QUrl(presets[0].baseURL).host();
    EXPECT_EQ(ProviderProfile::keyPageURL(presets[0].baseURL + u"  \n"_s), openAI);
    EXPECT_EQ(ProviderProfile::keyPageURL(u"https://eu."_s + host + u"/v1"_s), openAI);
    EXPECT_EQ(ProviderProfile::keyPageURL(u"https://EU."_s + host.toUpper()), openAI);
    EXPECT_FALSE(ProviderProfile::keyPageURL(u"https://not"_s + host));  // same letters, no dot
    EXPECT_FALSE(ProviderProfile::keyPageURL(host + u"/v1"_s));           // no scheme, so no host
    EXPECT_FALSE(ProviderProfile::keyPageURL(QString()));
    EXPECT_NE(ProviderProfile::keyPageURL(presets[1].baseURL), openAI);
}
