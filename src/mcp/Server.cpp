#include "mcp/Server.h"

#include "base/JsonReader.h"
#include "mcp/TextRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A whole line, however long (NUL bytes included); nothing at the end of input.
std::optional<QByteArray> readLine(std::FILE* input)
{
    char* buffer = nullptr;
    size_t capacity = 0;
    const ssize_t n = ::getline(&buffer, &capacity, input);
    if (n < 0) {
        std::free(buffer);
        return std::nullopt;
    }
    QByteArray line(buffer, qsizetype(n));
    std::free(buffer);
    // A last line without its line feed still counts.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;  // the reader is gone; the loop ends at end of input
        }
        data += n;
        left -= n;
    }
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

qsizetype skipSpace(const QByteArray& s, qsizetype i)
{
    while (i < s.size() && isJsonSpace(s[i]))
        ++i;
    return i;
}

// Past the string whose opening quotation mark is at i.
qsizetype skipString(const QByteArray& s, qsizetype i)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return s.size();
}

// Past the value that starts at i; the text is known to be valid JSON.
qsizetype skipValue(const QByteArray& s, qsizetype i)
{
    if (i >= s.size())
        return i;
    if (s[i] == '"')
        return skipString(s, i);
    if (s[i] == '{' || s[i] == '[') {
        int depth = 0;
        while (i < s.size()) {
            if (s[i] == '"') {
                i = skipString(s, i);
                continue;
            }
            if (s[i] == '{' || s[i] == '[')
                ++depth;
            else if ((s[i] == '}' || s[i] == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }
    while (i < s.size() && !isJsonSpace(s[i]) && s[i] != ',' && s[i] != '}' && s[i] != ']')
        ++i;
    return i;
}

// A value's text without the white space between its tokens; strings stay as written.
QByteArray compact(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        if (value[i] == '"') {
            const qsizetype end = skipString(value, i);
            out += value.mid(i, end - i);
            i = end;
        } else {
            if (!isJsonSpace(value[i]))
                out += value[i];
            ++i;
        }
    }
    return out;
}

// A member name as a string; escapes are rare, so only then is it parsed.
QString keyText(const QByteArray& quoted)
{
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    return Json::document('[' + quoted + ']').array().at(0).toString();
}

// The text of the top-level member `key` of a valid JSON object as the request wrote it
// (the last one when the name repeats); nothing when there is none.
std::optional<QByteArray> rawMember(const QByteArray& s, const QString& key)
{
    std::optional<QByteArray> found;
    qsizetype i = s.indexOf('{') + 1;  // the opening brace: only white space comes before it
    while (true) {
        i = skipSpace(s, i);
        if (i >= s.size() || s[i] != '"')
            return found;  // "}"
        const qsizetype nameEnd = skipString(s, i);
        const QString name = keyText(s.mid(i, nameEnd - i));
        i = skipSpace(s, skipSpace(s, nameEnd) + 1);  // past ":"
        const qsizetype end = skipValue(s, i);
        if (name == key)
            found = compact(s.mid(i, end - i));
        i = skipSpace(s, end) + 1;  // past "," or "}"
    }
}

}  // namespace

void Server::run(std::FILE* input, int output) const
{
    while (const auto bytes = readLine(input)) {
        // Broken UTF-8 becomes U+FFFD.
        const auto reply = handle(QString::fromUtf8(*bytes));
        if (!reply)
            continue;
        if (const auto line = encode(*reply))
            writeAll(output, *line);
    }
}

std::optional<Server::Reply> Server::handle(const QString& line) const
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = Json::document(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return errorReply("null", -32700, u"Parse error"_s);
    const QJsonObject message = document.object();
    const QJsonValue method = message.value(u"method"_s);
    if (!method.isString())
        return std::nullopt;
    // The id goes back as it came, never through a parsed value.
    const std::optional<QByteArray> id = rawMember(bytes, u"id"_s);
    if (!id || *id == "null")
        return std::nullopt;  // a notification is never answered
    const QJsonObject params = message.value(u"params"_s).toObject();
    const QString called = method.toString();

    if (called == u"initialize"_s) {
        const QJsonValue asked = params.value(u"protocolVersion"_s);
        const QString negotiated =
            asked.isString() && protocolVersions.contains(asked.toString()) ? asked.toString() : protocolVersions[0];
        Json::Object tools;
        Json::put(tools, u"listChanged"_s, false);
        Json::Object capabilities;
        Json::put(capabilities, u"tools"_s, std::move(tools));
        Json::Object info;
        Json::put(info, u"name"_s, Server::name);
        Json::put(info, u"title"_s, title);
        Json::put(info, u"version"_s, QString::fromLatin1(Server::version));
        Json::Object r;
        Json::put(r, u"protocolVersion"_s, negotiated);
        Json::put(r, u"capabilities"_s, std::move(capabilities));
        Json::put(r, u"serverInfo"_s, std::move(info));
        Json::put(r, u"instructions"_s, Tools::instructions);
        return result(*id, std::move(r));
    }
    if (called == u"ping"_s)
        return result(*id, Json::Object{});
    if (called == u"tools/list"_s) {
        Json::Object r;
        Json::put(r, u"tools"_s, Tools::list());
        return result(*id, std::move(r));
    }
    if (called == u"tools/call"_s) {
        const QJsonValue toolName = params.value(u"name"_s);
        if (!toolName.isString())
            return errorReply(*id, -32602, u"Missing tool name"_s);
        const Tools::Reply reply = tools_.call(toolName.toString(), params.value(u"arguments"_s).toObject());
        Json::Object item;
        Json::put(item, u"type"_s, u"text"_s);
        Json::put(item, u"text"_s, reply.text);
        Json::Object r;
        Json::put(r, u"content"_s, Json::Array{Json::Value(std::move(item))});
        Json::put(r, u"isError"_s, reply.isError);
        return result(*id, std::move(r));
    }
    if (called == u"resources/list"_s) {
        Json::Object r;
        Json::put(r, u"resources"_s, Json::Array{});
        return result(*id, std::move(r));
    }
    if (called == u"prompts/list"_s) {
        Json::Object r;
        Json::put(r, u"prompts"_s, Json::Array{});
        return result(*id, std::move(r));
    }
    return errorReply(*id, -32601, u"Method not found: "_s + called);
}

Server::Reply Server::result(const QByteArray& id, Json::Value value)
{
    Reply reply{id, {}};
    Json::put(reply.members, u"result"_s, std::move(value));
    return reply;
}

Server::Reply Server::errorReply(const QByteArray& id, int code, const QString& message)
{
    Json::Object error;
    Json::put(error, u"code"_s, code);
    Json::put(error, u"message"_s, message);
    Reply reply{id, {}};
    Json::put(reply.members, u"error"_s, std::move(error));
    return reply;
}

std::optional<QByteArray> Server::encode(const Reply& reply)
{
    const auto members = encode(Json::Value(reply.members));  // {"result":…}\n
    if (!members)
        return std::nullopt;
    QByteArray line = "{\"jsonrpc\":\"2.0\",\"id\":" + reply.id;
    if (!reply.members.empty())
        line += ',';
    return line + members->mid(1);
}

std::optional<QByteArray> Server::encode(const Json::Value& value)
{
    try {
        return Json::write(value, {false, Json::Keys::declared, Json::Slashes::plain}) + '\n';
    } catch (const Json::EncodingError&) {
        return std::nullopt;
    }
}
