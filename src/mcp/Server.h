#pragma once

#include "base/Json.h"
#include "mcp/Tools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// The Model Context Protocol over standard input and output: JSON-RPC 2.0, one
// object a line, answered strictly in order. It keeps no session state.
class Server {
public:
    static inline const QString name = QStringLiteral("orlatch");
    static inline const QString title = QStringLiteral("Orlatch");
    static constexpr char version[] = "1.0.0";
    static inline const QStringList protocolVersions{QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18"),
                                                     QStringLiteral("2025-03-26"), QStringLiteral("2024-11-05")};

    // A reply: its id as the request's own JSON text, so that it goes back byte for byte
    // (an integer past 2^63 or a lone surrogate does not survive a parse and a write).
    struct Reply {
        QByteArray id;         // "null" for a line that did not parse
        Json::Object members;  // "result" or "error"
    };

    explicit Server(Tools tools) : tools_(std::move(tools)) {}

    // Reads lines from `input` until it ends, writing each reply to the file descriptor `output`.
    void run(std::FILE* input = stdin, int output = 1) const;
    // One line without its line end → the reply, or nothing when it is not answered.
    std::optional<Reply> handle(const QString& line) const;
    static Reply errorReply(const QByteArray& id, int code, const QString& message);
    // Compact UTF-8, "/" unescaped, one line feed at the end; nothing for a tree JSON cannot hold.
    static std::optional<QByteArray> encode(const Reply& reply);
    static std::optional<QByteArray> encode(const Json::Value& value);

private:
    static Reply result(const QByteArray& id, Json::Value result);

    Tools tools_;
};
