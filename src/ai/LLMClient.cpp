#include "ai/LLMClient.h"

#include "ai/LLMCall.h"
#include "ai/LLMError.h"
#include "ai/LLMStream.h"
#include "ai/LocalAIPlan.h"
#include "core/AppLog.h"

#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

OnDeviceRuntime* runtimeSlot = nullptr;

QString trimBlanks(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && (s[from] == u' ' || s[from] == u'\t'))
        ++from;
    while (to > from && (s[to - 1] == u' ' || s[to - 1] == u'\t'))
        --to;
    return s.mid(from, to - from);
}

QString trimSlashes(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] == u'/')
        ++from;
    while (to > from && s[to - 1] == u'/')
        --to;
    return s.mid(from, to - from);
}

// Later members replace earlier ones of the same name.
void merge(Json::Object& into, const Json::Object& from)
{
    for (const Json::Member& m : from) {
        auto it = std::find_if(into.begin(), into.end(), [&](const Json::Member& o) { return o.key == m.key; });
        if (it == into.end())
            into.push_back(m);
        else
            it->value = m.value;
    }
}

Json::Object message(const QString& role, const QString& content)
{
    return {{u"role"_s, role}, {u"content"_s, content}};
}

}  // namespace

LLMClient::LLMClient(ProviderProfile profile, QString apiKey) : profile_(std::move(profile)), apiKey_(std::move(apiKey))
{
    // Also a key not read from the key store (one being tried out): masked wherever it is echoed.
    if (!apiKey_.isEmpty())
        AppLog::addSecret(apiKey_);
}

LLMClient::Request LLMClient::request(const QString& system, const QString& user, std::optional<bool> thinking,
                                      qint64 maxTokens) const
{
    const QString base = trimSlashes(trimBlanks(profile_.baseURL));
    if (base.isEmpty())
        throw LLMError::notConfigured(LLMError::tr("请先在设置里填写接口地址。"));
    if (trimBlanks(profile_.model).isEmpty())
        throw LLMError::notConfigured(LLMError::tr("请先在设置里填写模型名称。"));
    if (const auto problem = ProviderProfile::addressProblem(base))
        throw LLMError::notConfigured(*problem);

    const bool anthropic = profile_.kind == ProviderProfile::Kind::anthropic;
    QString address = base + u"/chat/completions"_s;
    if (anthropic)
        address = base.endsWith(u"/v1"_s) ? base + u"/messages"_s : base + u"/v1/messages"_s;
    const QUrl url(address, QUrl::StrictMode);
    // Without a scheme and a host nothing could be sent; say so before trying.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw LLMError::notConfigured(LLMError::tr("接口地址格式不对。"));

    QNetworkRequest request(url);
    if (anthropic) {
        // Sent even when empty; a null value would drop the header.
        QByteArray key = apiKey_.toUtf8();
        if (key.isNull())
            key = QByteArray("");
        request.setRawHeader("x-api-key", key);
        request.setRawHeader("anthropic-version", "2023-06-01");
    } else if (!apiKey_.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + apiKey_.toUtf8());
    }
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "text/event-stream");
    request.setTransferTimeout(600'000);
    // The key goes in the headers and Qt resends them on a redirect: only within the origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    Json::Object body;
    if (anthropic) {
        body = {{u"model"_s, profile_.model},
                {u"stream"_s, true},
                {u"max_tokens"_s, maxTokens},
                {u"system"_s, system},
                {u"messages"_s, Json::Array{message(u"user"_s, user)}}};
    } else {
        body = {{u"model"_s, profile_.model},
                {u"stream"_s, true},
                {u"messages"_s, Json::Array{message(u"system"_s, system), message(u"user"_s, user)}}};
    }
    if (profile_.isLocalAI())
        merge(body, LocalAIPlan::sampling(maxTokens));
    if (thinking && !profile_.isLocalAI()) {
        const Json::Object options = reasoningOptions(profile_.kind, profile_.model, thinking);
        merge(body, options);
        if (anthropic && !options.empty())
            merge(body, {{u"max_tokens"_s, maxTokens + 6000}});
    }
    return {request, Json::write(body)};
}

Json::Object LLMClient::reasoningOptions(ProviderProfile::Kind kind, const QString& model,
                                         std::optional<bool> thinking)
{
    if (!thinking)
        return {};
    const bool on = *thinking;
    const QString m = model.toLower();
    if (kind == ProviderProfile::Kind::anthropic) {
        if (!on)
            return {};
        return {{u"thinking"_s, Json::Object{{u"type"_s, u"enabled"_s}, {u"budget_tokens"_s, 6000}}}};
    }
    if (m.contains(u"glm"_s))
        return {{u"thinking"_s, Json::Object{{u"type"_s, on ? u"enabled"_s : u"disabled"_s}}}};
    if (m.contains(u"qwen"_s))
        return {{u"enable_thinking"_s, on}};
    if (m.startsWith(u"gpt-5"_s) || m.startsWith(u"gpt-6"_s) || m.startsWith(u"o3"_s) || m.startsWith(u"o4"_s)) {
        if (on)
            return {};
        return {{u"reasoning_effort"_s, u"low"_s}};
    }
    return {};
}

std::optional<QString> LLMClient::errorText(const QJsonObject& object)
{
    const QJsonValue error = object.value(u"error"_s);
    if (error.isObject()) {
        const QJsonValue text = error.toObject().value(u"message"_s);
        if (text.isString())
            return text.toString();
        return QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact));
    }
    if (error.isString())
        return error.toString();
    return std::nullopt;
}

int LLMClient::parallelCalls() const { return profile_.isLocalAI() ? LocalAIPlan::parallelSlots : 3; }

OnDeviceRuntime* LLMClient::localRuntime() { return runtimeSlot; }
void LLMClient::setLocalRuntime(OnDeviceRuntime* runtime) { runtimeSlot = runtime; }

LLMClient LLMClient::aimedAt(const QString& baseURL, const QString& key) const
{
    LLMClient copy = *this;
    copy.profile_.baseURL = baseURL;
    copy.apiKey_ = key;
    return copy;
}

LLMStream* LLMClient::stream(const QString& system, const QString& user, std::optional<bool> thinking,
                             QObject* parent) const
{
    auto* stream = new LLMStream(parent);
    LLMCall::start(*this, system, user, thinking, stream);
    return stream;
}

QCoro::Task<QString> LLMClient::complete(QString system, QString user, std::optional<bool> thinking) const
{
    return complete(std::move(system), std::move(user), thinking, CancelToken());
}

QCoro::Task<QString> LLMClient::complete(QString system, QString user, std::optional<bool> thinking,
                                         CancelToken cancel) const
{
    co_return (co_await reply(std::move(system), std::move(user), thinking, std::move(cancel))).text;
}

QCoro::Task<LLMClient::Reply> LLMClient::reply(QString system, QString user, std::optional<bool> thinking,
                                               CancelToken cancel) const
{
    cancel.throwIfCancelled();
    // Everything of `this` is taken before the first suspension.
    std::unique_ptr<LLMStream> stream(this->stream(system, user, thinking));
    const int hook = cancel.onCancel([s = QPointer<LLMStream>(stream.get())] {
        if (s)
            s->cancel();
    });
    const auto unhook = qScopeGuard([&] { cancel.forget(hook); });
    QString answer;
    while (const auto delta = co_await stream->next()) {
        if (delta->kind == StreamDelta::Kind::text)
            answer += delta->text;
        else if (delta->kind == StreamDelta::Kind::restart)
            answer.clear();
    }
    // Blanks alone answer nothing: the caller asks again as for no text at all.
    if (answer.trimmed().isEmpty())
        throw LLMError::empty();
    co_return Reply{answer, stream->cutOff()};
}
