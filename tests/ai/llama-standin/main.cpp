// A stand-in for llama-server in tests: it takes the real server's flags,
// wants its key from LLAMA_API_KEY, and serves /health, streamed
// /v1/chat/completions and /v1/embeddings on 127.0.0.1 with scripted replies.
//
// LLAMA_STANDIN_SCRIPT names a JSON file: {"exitAtStart": code, "healthDelayMs": ms,
// "reply": ["delta", …], "replies": {"<last user message>": "reply", …}, "deltaDelayMs": ms, "embeddings": {"status": code, "body": text,
// "dropLast": bool, "shortAt": index, "reversed": bool}}. LLAMA_STANDIN_RECORD names a folder
// that gets "<pid>.json" with the arguments, "<pid>-chat.json" with the last
// chat request's body and "<pid>-embeddings-<n>.json" with the n-th embeddings
// request's body (from 1).
//
// An embedding is 8 values made from the SHA-256 of its input text: the same text
// always gives the same vector.

#include "support/HttpPeer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Options {
    QString model;
    QString host;
    int port = 0;
    bool embedding = false;
};

int fail(int code, const char* message)
{
    std::fprintf(stderr, "llama-server stand-in: %s\n", message);
    return code;
}

QJsonObject readScript()
{
    const QByteArray path = qgetenv("LLAMA_STANDIN_SCRIPT");
    if (path.isEmpty())
        return {};
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void record(const QString& name, const QJsonObject& object)
{
    const QByteArray folder = qgetenv("LLAMA_STANDIN_RECORD");
    if (folder.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    QFile file(QString::fromLocal8Bit(folder) + u'/' + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HttpReply json(int status, const QJsonObject& object)
{
    return HttpReply::text(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonArray vectorOf(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    QJsonArray v;
    for (int i = 0; i < 8; ++i)
        v.append(double(quint8(digest[i])) / 255.0);
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    // The flags the app passes; anything else (a key on the command line included) is refused.
    const QStringList withValue = {u"-m"_s,  u"--host"_s, u"--port"_s,   u"-c"_s,  u"-np"_s,
                                   u"-ngl"_s, u"--reasoning"_s, u"--pooling"_s, u"-b"_s, u"-ub"_s};
    const QStringList plain = {u"--jinja"_s, u"--no-webui"_s, u"--embedding"_s};
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (plain.contains(a)) {
            options.embedding = options.embedding || a == u"--embedding"_s;
            continue;
        }
        if (!withValue.contains(a) || i + 1 >= args.size())
            return fail(2, "unknown or incomplete argument");
        const QString value = args[++i];
        if (a == u"-m"_s)
            options.model = value;
        else if (a == u"--host"_s)
            options.host = value;
        else if (a == u"--port"_s)
            options.port = value.toInt();
    }
    const QByteArray key = qgetenv("LLAMA_API_KEY");
    if (key.isEmpty())
        return fail(3, "LLAMA_API_KEY is not set");
    if (!QFileInfo(options.model).isFile())
        return fail(4, "no model file");
    if (options.host != u"127.0.0.1"_s || options.port <= 0)
        return fail(5, "needs --host 127.0.0.1 and a port");

    const QJsonObject script = readScript();
    if (script.contains(u"exitAtStart"_s))
        return script.value(u"exitAtStart"_s).toInt();
    record(QString::number(app.applicationPid()) + u".json"_s,
           {{u"args"_s, QJsonArray::fromStringList(args)}, {u"keyInEnvironment"_s, true}});

    QElapsedTimer uptime;
    uptime.start();
    const qint64 healthDelay = script.value(u"healthDelayMs"_s).toInteger();
    const int deltaDelay = script.value(u"deltaDelayMs"_s).toInt();
    QList<QByteArray> defaultDeltas;
    for (const QJsonValue& p : script.value(u"reply"_s).toArray())
        defaultDeltas.append(p.toString().toUtf8());
    if (defaultDeltas.isEmpty())
        defaultDeltas = {"Hello", " from", " the local model."};

    // A reply chosen by the request's last user message, when the script has one for it.
    const QJsonObject replies = script.value(u"replies"_s).toObject();
    const QJsonObject embeddingScript = script.value(u"embeddings"_s).toObject();
    int embeddingRequests = 0;

    HttpPeer peer(
        [&](const HttpRequest& request) -> HttpReply {
            if (request.path == "/health") {
                if (uptime.elapsed() < healthDelay)
                    return json(503, {{u"error"_s, QJsonObject{{u"message"_s, u"Loading model"_s}}}});
                return json(200, {{u"status"_s, u"ok"_s}});
            }
            if (request.header("authorization") != "Bearer " + key)
                return json(401, {{u"error"_s, QJsonObject{{u"message"_s, u"Invalid API Key"_s},
                                                           {u"type"_s, u"authentication_error"_s}}}});
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (request.path == "/v1/chat/completions" && !options.embedding) {
                record(QString::number(app.applicationPid()) + u"-chat.json"_s, body);
                QList<QByteArray> deltas = defaultDeltas;
                const QJsonArray messages = body.value(u"messages"_s).toArray();
                if (!messages.isEmpty()) {
                    const QString user = messages.last().toObject().value(u"content"_s).toString();
                    if (replies.contains(user))
                        deltas = {replies.value(user).toString().toUtf8()};
                }
                if (!body.value(u"stream"_s).toBool()) {
                    const QJsonObject message{{u"role"_s, u"assistant"_s},
                                              {u"content"_s, QString::fromUtf8(deltas.join())}};
                    return json(200, {{u"choices"_s, QJsonArray{QJsonObject{{u"message"_s, message}}}}});
                }
                QList<QByteArray> events;
                for (const QByteArray& text : deltas) {
                    const QJsonObject delta{{u"content"_s, QString::fromUtf8(text)}};
                    events.append(QJsonDocument(QJsonObject{{u"choices"_s, QJsonArray{QJsonObject{
                                                                               {u"delta"_s, delta}}}}})
                                      .toJson(QJsonDocument::Compact));
                }
                events.append("[DONE]");
                return HttpReply::events(events, deltaDelay);
            }
            if (request.path == "/v1/embeddings" && options.embedding) {
                record(QString::number(app.applicationPid()) + u"-embeddings-%1.json"_s.arg(++embeddingRequests), body);
                if (const int status = embeddingScript.value(u"status"_s).toInt(200); status != 200)
                    return HttpReply::text(status, embeddingScript.value(u"body"_s).toString().toUtf8(), "text/plain");
                QStringList inputs;
                const QJsonValue input = body.value(u"input"_s);
                if (input.isArray())
                    for (const QJsonValue& v : input.toArray())
                        inputs.append(v.toString());
                else
                    inputs.append(input.toString());
                if (embeddingScript.value(u"dropLast"_s).toBool() && !inputs.isEmpty())
                    inputs.removeLast();
                const int shortAt = embeddingScript.value(u"shortAt"_s).toInt(-1);
                QJsonArray data;
                for (qsizetype i = 0; i < inputs.size(); ++i) {
                    QJsonArray vector = vectorOf(inputs[i]);
                    if (i == shortAt)
                        vector.removeLast();
                    data.append(QJsonObject{{u"object"_s, u"embedding"_s}, {u"index"_s, int(i)}, {u"embedding"_s, vector}});
                }
                if (embeddingScript.value(u"reversed"_s).toBool()) {
                    QJsonArray reversed;
                    for (qsizetype i = data.size() - 1; i >= 0; --i)
                        reversed.append(data[i]);
                    data = reversed;
                }
                return json(200, {{u"object"_s, u"list"_s}, {u"data"_s, data}});
            }
            return json(404, {{u"error"_s, QJsonObject{{u"message"_s, u"File Not Found"_s}}}});
        },
        QHostAddress(options.host), quint16(options.port));
    if (!peer.isListening())
        return fail(6, "cannot listen");
    std::fprintf(stderr, "llama-server stand-in: listening on port %d\n", options.port);
    return app.exec();
}
