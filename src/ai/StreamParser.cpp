#include "ai/StreamParser.h"

#include "ai/LLMClient.h"
#include "ai/LLMError.h"
#include "base/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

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

std::optional<QJsonObject> objectOf(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = Json::document(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void failOnError(const QJsonObject& object)
{
    if (const auto text = LLMClient::errorText(object))
        throw LLMError::http(0, *text);
}

}  // namespace

std::optional<StreamDelta> StreamParser::feed(const QString& line)
{
    const QString t = trimBlanks(line);
    if (!t.startsWith(u"data:"_s)) {
        if (!sawEvent_ && !t.startsWith(u"event:"_s) && !t.startsWith(u':'))
            plainBody_ += line + u'\n';
        return std::nullopt;
    }
    sawEvent_ = true;
    const QString payload = trimBlanks(t.mid(5));
    if (payload == u"[DONE]"_s) {
        ended_ = true;
        return std::nullopt;
    }
    const auto object = objectOf(payload);
    if (!object)
        return std::nullopt;
    failOnError(*object);

    if (kind_ == ProviderProfile::Kind::anthropic) {
        const QString type = object->value(u"type"_s).toString();
        const QString stopReason = object->value(u"delta"_s)[u"stop_reason"_s].toString();
        if (type == u"message_stop"_s || (type == u"message_delta"_s && !stopReason.isEmpty()))
            ended_ = true;
        if (type == u"message_delta"_s && stopReason == u"max_tokens"_s)
            cutOff_ = true;
        if (object->value(u"type"_s).toString() != u"content_block_delta"_s)
            return std::nullopt;
        const QJsonValue delta = object->value(u"delta"_s);
        if (!delta.isObject())
            return std::nullopt;
        const QString text = delta[u"text"_s].toString();
        if (!text.isEmpty())
            return StreamDelta::answer(text);
        const QString thinking = delta[u"thinking"_s].toString();
        if (!thinking.isEmpty())
            return StreamDelta::reasoning(thinking);
        return std::nullopt;
    }

    const QJsonArray choices = object->value(u"choices"_s).toArray();
    if (choices.isEmpty())
        return std::nullopt;
    const QJsonObject choice = choices.first().toObject();
    const QString finishReason = choice.value(u"finish_reason"_s).toString();
    if (!finishReason.isEmpty())
        ended_ = true;
    if (finishReason == u"length"_s)
        cutOff_ = true;
    QJsonValue part = choice.value(u"delta"_s);
    if (!part.isObject())
        part = choice.value(u"message"_s);
    if (!part.isObject())
        return std::nullopt;
    const QJsonObject message = part.toObject();
    const QJsonValue content = message.value(u"content"_s);
    if (content.isString() && !content.toString().isEmpty())
        return StreamDelta::answer(content.toString());
    QString reasoning;
    if (message.value(u"reasoning_content"_s).isString())
        reasoning = message.value(u"reasoning_content"_s).toString();
    else if (message.value(u"reasoning"_s).isString())
        reasoning = message.value(u"reasoning"_s).toString();
    if (!reasoning.isEmpty())
        return StreamDelta::reasoning(reasoning);
    return std::nullopt;
}

std::optional<QString> StreamParser::finish() const
{
    if (sawEvent_)
        return std::nullopt;
    const auto object = objectOf(plainBody_);
    if (!object)
        return std::nullopt;
    failOnError(*object);
    if (kind_ == ProviderProfile::Kind::anthropic) {
        QString text;
        for (const QJsonValue& block : object->value(u"content"_s).toArray())
            if (block.isObject() && block[u"text"_s].isString())
                text += block[u"text"_s].toString();
        return text;
    }
    const QJsonValue choices = object->value(u"choices"_s);
    if (!choices.isArray() || choices.toArray().isEmpty())
        return std::nullopt;
    const QJsonValue message = choices.toArray().first()[u"message"_s];
    if (!message.isObject() || !message[u"content"_s].isString())
        return std::nullopt;
    return message[u"content"_s].toString();
}

bool StreamParser::cutOff() const
{
    if (sawEvent_)
        return cutOff_;
    const auto object = objectOf(plainBody_);
    if (!object)
        return false;
    if (kind_ == ProviderProfile::Kind::anthropic)
        return object->value(u"stop_reason"_s).toString() == u"max_tokens"_s;
    const QJsonArray choices = object->value(u"choices"_s).toArray();
    return !choices.isEmpty() && choices.first()[u"finish_reason"_s].toString() == u"length"_s;
}
