/*
 * Plays a language model over HTTP: it reads a request in either dialect, records it, asks the
 * test's script for an answer and turns that into a stream of server-sent events or an error. The
 * request path picks the dialect, which decides where the system prompt and key are read and which
 * event builder runs. The in-flight counters link replies to one another: they rise when a reply
 * is built and fall when its last chunk is out.
 */
#include "support/ModelPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Compact form holds no line breaks, which lets event() put the whole payload on a single "data:"
// line.
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Cuts by position, so 50 units become 24, 24 and 2, and an empty text gives no pieces. The size
// must be above zero or the loop would not end.
QStringList pieces(const QString& text, qsizetype size = 24)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); i += size)
        out.append(text.mid(i, size));
    return out;
}

QByteArray event(const QByteArray& payload) { return "data: " + payload + "\n\n"; }

// Reasoning goes out before the text, under its own delta field. The finish reason travels with an
// empty delta, and the closing [DONE] is a bare word, not JSON.
QList<QByteArray> openAIEvents(const ModelAnswer& a)
{
    QList<QByteArray> out;
    const auto delta = [](const QString& field, const QString& text) {
        return json({{u"choices"_s, QJsonArray{QJsonObject{{u"delta"_s, QJsonObject{{field, text}}}}}}});
    };
    for (const QString& p : a.reasoning)
        out += event(delta(u"reasoning_content"_s, p));
    for (const QString& p : pieces(a.text))
        out += event(delta(u"content"_s, p));
    out += event(json({{u"choices"_s, QJsonArray{QJsonObject{{u"delta"_s, QJsonObject{}},
                                                             {u"finish_reason"_s, a.cutOff ? u"length"_s : u"stop"_s}}}}}));
    return out << event("[DONE]");
}

// Here the kind of an event is named in its JSON "type", and the stop reason comes in a
// message_delta before the final message_stop.
QList<QByteArray> anthropicEvents(const ModelAnswer& a)
{
    QList<QByteArray> out{event(json({{u"type"_s, u"message_start"_s}}))};
    for (const QString& p : a.reasoning)
        out += event(json({{u"type"_s, u"content_block_delta"_s},
                           {u"delta"_s, QJsonObject{{u"type"_s, u"thinking_delta"_s}, {u"thinking"_s, p}}}}));
    for (const QString& p : pieces(a.text))
        out += event(json({{u"type"_s, u"content_block_delta"_s},
                           {u"delta"_s, QJsonObject{{u"type"_s, u"text_delta"_s}, {u"text"_s, p}}}}));
    out += event(json({{u"type"_s, u"message_delta"_s},
                       {u"delta"_s, QJsonObject{{u"stop_reason"_s, a.cutOff ? u"max_tokens"_s : u"end_turn"_s}}}}));
    return out << event(json({{u"type"_s, u"message_stop"_s}}));
}

}  // namespace

ModelPeer::ModelPeer(Script script, int delayMs) : script_(std::move(script)), delayMs_(delayMs)
{
    // The handler keeps `this`, so the object must stay in place while it serves. peer_ is
    // declared last and thus destroyed first, before the members the handler uses.
    peer_ = std::make_unique<HttpPeer>([this](const HttpRequest& request) { return answer(request); });
}

ProviderProfile ModelPeer::profile(ProviderProfile::Kind dialect, const QString& name) const
{
    ProviderProfile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.kind = dialect;
    p.baseURL = dialect == ProviderProfile::Kind::anthropic ? base() : base() + u"/v1"_s;
    p.model = dialect == ProviderProfile::Kind::anthropic ? u"claude-test"_s : u"test-model"_s;
    p.contextTokens = 100000;
    p.deepThinking = false;
    return p;
}

HttpReply ModelPeer::answer(const HttpRequest& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    ModelExchange exchange;
    exchange.dialect = request.path.endsWith("/messages") ? ProviderProfile::Kind::anthropic
                                                          : ProviderProfile::Kind::openAICompatible;
    const QJsonArray messages = body.value(u"messages"_s).toArray();
    for (const QJsonValue& m : messages) {
        if (m[u"role"_s].toString() == u"system"_s)
            exchange.system = m[u"content"_s].toString();
        else if (m[u"role"_s].toString() == u"user"_s)
            exchange.user = m[u"content"_s].toString();
    }
    // This dialect carries the system prompt beside the messages, so the top-level field replaces
    // whatever the loop found, even with an empty string.
    if (exchange.dialect == ProviderProfile::Kind::anthropic)
        exchange.system = body.value(u"system"_s).toString();
    // The mere presence of "thinking" counts, whatever its value, while "enable_thinking" has to
    // be true.
    exchange.thinking = body.contains(u"thinking"_s) || body.value(u"enable_thinking"_s).toBool();
    exchange.inFlightBefore = *inFlight_;
    // Recorded before the key check, so a refused request still appears here and in keysSeen_ at
    // the same index, though it never reaches the script or the in-flight count.
    exchanges_.push_back(exchange);

    const bool anthropic = exchange.dialect == ProviderProfile::Kind::anthropic;
    const QString key = QString::fromUtf8(anthropic ? request.header("x-api-key")
                                                    : request.header("authorization").mid(7));  // "Bearer "
    keysSeen_.append(key);
    if (requiredKey_ && key != *requiredKey_) {
        const QByteArray refusal = json({{u"error"_s, QJsonObject{{u"type"_s, u"authentication_error"_s},
                                                                 {u"message"_s, u"Incorrect API key provided: "_s + key +
                                                                                    u". Check the key and try again."_s}}}});
        HttpReply reply = HttpReply::text(401, refusal);
        return reply;
    }

    const ModelAnswer a = script_(exchange);
    // Zero is a real choice, an immediate start; a negative value falls back to the peer's delay.
    const int delay = a.delayMs >= 0 ? a.delayMs : delayMs_;
    HttpReply reply;
    reply.status = a.status;
    if (a.status != 200) {
        const QByteArray error = json({{u"error"_s, QJsonObject{{u"message"_s, a.text}}}});
        reply.headers = {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(error.size())}};
        reply.chunks = {{delay, error}};
    } else {
        reply.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
        const QList<QByteArray> events = exchange.dialect == ProviderProfile::Kind::anthropic ? anthropicEvents(a)
                                                                                               : openAIEvents(a);
        if (pieceDelayMs_ > 0) {
            // The first event waits the start delay, the others the piece delay: with 40 and 10
            // the waits are 40, 10, 10.
            for (const QByteArray& e : events)
                reply.chunks.push_back({reply.chunks.empty() ? delay : pieceDelayMs_, e});
        } else {
            reply.chunks = {{delay, events.join()}};
        }
        reply.lastWaitsFor = lastPieceWhen_;
    }
    ++*inFlight_;
    *maxInFlight_ = std::max(*maxInFlight_, *inFlight_);
    // Called once all chunks are out, right before the connection closes.
    reply.more = [count = inFlight_]() -> std::optional<QByteArray> {
        // The lambda shares ownership of the counter, so the count stays valid even if the reply
        // outlives the ModelPeer.
        --*count;
        return std::nullopt;
    };
    return reply;
}
