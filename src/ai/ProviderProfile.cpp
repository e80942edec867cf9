#include "ai/ProviderProfile.h"

#include "ai/LocalAIPlan.h"
#include "base/JsonReader.h"

#include <QHostAddress>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Hosts of the remote presets and the pages where each issues keys. Kept in one
// place so a service that moves is one line to change.
struct Service {
    QString host;
    QString keyPage;
};

const QList<Service>& services()
{
    static const QList<Service> list = {
        {u"api.openai.com"_s, u"https://platform.openai.com/api-keys"_s},
        {u"api.anthropic.com"_s, u"https://console.anthropic.com/settings/keys"_s},
        {u"generativelanguage.googleapis.com"_s, u"https://aistudio.google.com/app/apikey"_s},
        {u"openrouter.ai"_s, u"https://openrouter.ai/settings/keys"_s},
        {u"api.deepseek.com"_s, u"https://platform.deepseek.com/api_keys"_s},
        {u"open.bigmodel.cn"_s, u"https://open.bigmodel.cn/usercenter/apikeys"_s},
        {u"dashscope.aliyuncs.com"_s, u"https://bailian.console.aliyun.com/?apiKey=1"_s},
        {u"api.moonshot.cn"_s, u"https://platform.moonshot.cn/console/api-keys"_s},
    };
    return list;
}

ProviderProfile preset(QString name, ProviderProfile::Kind kind, QString baseURL, QString model = {},
                       qint64 contextTokens = 100000)
{
    return {QUuid::createUuid(), std::move(name), kind, std::move(baseURL), std::move(model), contextTokens, true};
}

}  // namespace

const QUuid& ProviderProfile::localAIID()
{
    static const QUuid id = QUuid::fromString(u"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A11"_s);
    return id;
}

ProviderProfile ProviderProfile::localAI()
{
    return {localAIID(), tr("本机 AI"), Kind::openAICompatible, u"orlatch-local"_s, LocalAIPlan::modelName,
            LocalAIPlan::contextTokens, false};
}

QList<ProviderProfile::Kind> ProviderProfile::allKinds() { return {Kind::openAICompatible, Kind::anthropic}; }

QString ProviderProfile::rawValue(Kind kind)
{
    return kind == Kind::anthropic ? u"anthropic"_s : u"openAICompatible"_s;
}

std::optional<ProviderProfile::Kind> ProviderProfile::kindFrom(const QString& raw)
{
    for (Kind kind : allKinds())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

QString ProviderProfile::label(Kind kind)
{
    return kind == Kind::anthropic ? u"Anthropic"_s : tr("OpenAI 兼容");
}

ProviderProfile ProviderProfile::custom()
{
    return {QUuid::createUuid(), tr("自定义"), Kind::openAICompatible, {}, {}, 100000, true};
}

namespace {

// A preset and whether its model name is one Orlatch could only guess: a dated
// name the service may have moved on from, where a rolling alias is not to be had.
struct Preset {
    ProviderProfile profile;
    bool modelGuessed = true;
};

const QList<Preset>& presetList()
{
    using Kind = ProviderProfile::Kind;
    static const QList<Preset> list = [] {
        const auto& s = services();
        const auto at = [&](int row, const QString& path) { return u"https://"_s + s[row].host + path; };
        return QList<Preset>{
            {preset(u"OpenAI"_s, Kind::openAICompatible, at(0, u"/v1"_s), u"gpt-5"_s, 400000)},
            {preset(u"Anthropic"_s, Kind::anthropic, at(1, {}), u"claude-sonnet-4-5"_s, 200000)},
            {preset(u"Gemini"_s, Kind::openAICompatible, at(2, u"/v1beta/openai"_s), u"gemini-2.5-flash"_s, 1000000)},
            // The router picks a model itself: the name is the service's own and stays.
            {preset(u"OpenRouter"_s, Kind::openAICompatible, at(3, u"/api/v1"_s), u"openrouter/auto"_s), false},
            // Aliases the services keep pointing at their current model.
            {preset(u"DeepSeek"_s, Kind::openAICompatible, at(4, u"/v1"_s), u"deepseek-chat"_s, 128000), false},
            {preset(ProviderProfile::tr("智谱"), Kind::openAICompatible, at(5, u"/api/paas/v4"_s), u"glm-4.6"_s, 128000)},
            {preset(ProviderProfile::tr("通义千问"), Kind::openAICompatible, at(6, u"/compatible-mode/v1"_s), u"qwen-plus"_s,
                    128000),
             false},
            {preset(u"Kimi"_s, Kind::openAICompatible, at(7, u"/v1"_s), u"kimi-latest"_s, 128000)},
            // Whatever the user has pulled: an example to replace.
            {preset(ProviderProfile::tr("Ollama（本机）"), Kind::openAICompatible, u"http://localhost:11434/v1"_s,
                    u"qwen3"_s, 32000)},
        };
    }();
    return list;
}

}  // namespace

const QList<ProviderProfile>& ProviderProfile::presets()
{
    static const QList<ProviderProfile> list = [] {
        QList<ProviderProfile> out;
        for (const Preset& p : presetList())
            out.append(p.profile);
        return out;
    }();
    return list;
}

bool ProviderProfile::isGuessedPresetModel(const QString& baseURL, const QString& model)
{
    for (const Preset& p : presetList())
        if (p.modelGuessed && p.profile.model == model.trimmed() && p.profile.baseURL == baseURL.trimmed())
            return true;
    return false;
}

std::optional<QUrl> ProviderProfile::keyPageURL(const QString& baseURL)
{
    const QUrl url(baseURL.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString host = url.host().toLower();
    for (const Service& service : services())
        if (host == service.host || host.endsWith(u'.' + service.host))
            return QUrl(service.keyPage);
    return std::nullopt;
}

std::optional<QString> ProviderProfile::addressProblem(const QString& baseURL)
{
    const QString text = baseURL.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !scheme.isEmpty() && scheme != u"http" && scheme != u"https")
        return tr("接口地址要以 https:// 开头。");
    if (!url.isValid() || scheme.isEmpty() || url.host().isEmpty())
        return tr("接口地址格式不对。");
    // The key travels in the headers: in the clear only as far as this machine.
    const QString host = url.host();
    const bool loopback = host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
    if (scheme == u"http" && !loopback)
        return tr("接口地址用的是不加密的 http://，API Key 会被别人看到。请改用 https://；只有这台电脑上的服务"
                  "（localhost、127.0.0.1）可以用 http://。");
    return std::nullopt;
}

QString ProviderProfile::idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QJsonObject ProviderProfile::toJson() const
{
    return {
        {u"id"_s, idText(id)},       {u"name"_s, name},   {u"kind"_s, rawValue(kind)},
        {u"baseURL"_s, baseURL},     {u"model"_s, model}, {u"contextTokens"_s, contextTokens},
        {u"deepThinking"_s, deepThinking},
    };
}

ProviderProfile ProviderProfile::fromJson(const QJsonObject& object)
{
    const Json::Reader r(object);
    ProviderProfile p;
    const QString idString = r.string(u"id"_s);
    p.id = QUuid::fromString(idString);
    if (p.id.isNull())
        throw Json::DecodeError(u"id"_s, u"not an identifier"_s);
    p.name = r.string(u"name"_s);
    const auto kind = kindFrom(r.string(u"kind"_s));
    if (!kind)
        throw Json::DecodeError(u"kind"_s, u"not a kind"_s);
    p.kind = *kind;
    p.baseURL = r.string(u"baseURL"_s);
    p.model = r.string(u"model"_s);
    p.contextTokens = r.optionalInteger(u"contextTokens"_s).value_or(100000);
    p.deepThinking = r.optionalBool(u"deepThinking"_s).value_or(true);
    return p;
}
