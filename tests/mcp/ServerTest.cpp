/*
 * Feeds single request lines to a server over a temporary folder and checks the replies, often
 * byte for byte. A line goes through handle, whose optional reply is then turned into bytes by
 * encode; the fixture's answer does both steps and object parses the outcome for tests that look
 * at single members. An empty answer stands for no reply, which is how notifications and ignored
 * lines are checked. The folder holds nothing until MethodsAndErrors writes the marker, which a
 * tool call needs before it does any work. The last test calls encode directly.
 */
#include "mcp/Server.h"

#include "mcp/Fixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

class ServerTest : public ::testing::Test {
protected:
    ServerTest() : server(Tools(std::make_shared<Library>(dir.path()))) {}

    // The reply line exactly as written, without its line feed; empty when there is none.
    QByteArray answer(const QString& line) const
    {
        const auto reply = server.handle(line);
        if (!reply)
            return {};
        // encode gives no value when the reply cannot be written. The check wants exactly one line
        // feed, at the end, because a second one inside the reply would split it into two messages
        // for a client that reads by line.
        const auto bytes = Server::encode(*reply);
        EXPECT_TRUE(bytes && bytes->endsWith('\n') && bytes->count('\n') == 1);
        return bytes ? bytes->chopped(1) : QByteArray();
    }
    // An empty answer parses to an empty object, so lookups on a missing reply give undefined
    // values and the comparison fails instead of crashing.
    QJsonObject object(const QString& line) const { return QJsonDocument::fromJson(answer(line)).object(); }

    // Must stay above server: members are built in order of declaration, and the constructor reads
    // dir.path() to make the library.
    QTemporaryDir dir;
    Server server;
};

}  // namespace

TEST_F(ServerTest, Ping)
{
    EXPECT_EQ(answer(u" {\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\t\r"_s), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    // The version sent is not checked, and the id stays a string instead of becoming the number 1.
    EXPECT_EQ(answer(u"{\"jsonrpc\":\"1.0\",\"id\":\"1\",\"method\":\"ping\"}"_s), R"({"jsonrpc":"2.0","id":"1","result":{}})");
}

TEST_F(ServerTest, IdsComeBackAsTheyWere)
{
    for (const QByteArray& id : {QByteArray("1.5"), QByteArray("true"), QByteArray("[1,\"x\"]"), QByteArray("{\"a\":1}"),
                                 QByteArray("-7")}) {
        const QByteArray reply = answer(QString::fromUtf8("{\"id\":" + id + ",\"method\":\"ping\"}"));
        EXPECT_EQ(reply, "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"result\":{}}");
    }
    // Byte for byte, whatever a parsed number or string could keep.
    for (const QByteArray& id : {QByteArray("18446744073709551615"), QByteArray("9223372036854775808"), QByteArray("1.50"),
                                 QByteArray("-0"), QByteArray(R"("\ud800")"), QByteArray(R"("a\/b \u00e9")")}) {
        const QByteArray reply = answer(QString::fromUtf8("{\"id\":" + id + ",\"method\":\"ping\"}"));
        EXPECT_EQ(reply, "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"result\":{}}") << id.toStdString();
    }
    EXPECT_EQ(answer(u"{\"method\":\"ping\", \"\\u0069d\" : [ 1 , \"a b\" ] }"_s),
              R"({"jsonrpc":"2.0","id":[1,"a b"],"result":{}})");
    // The brace inside the string must not end the object, and the id nested in x must not replace
    // the outer one.
    EXPECT_EQ(answer(u"{\"id\":\"}\",\"method\":\"Ping\",\"x\":{\"id\":2}}"_s),
              R"({"jsonrpc":"2.0","id":"}","error":{"code":-32601,"message":"Method not found: Ping"}})");
    // A null id counts as no id, so the request is handled as a notification and gets no reply.
    EXPECT_TRUE(answer(u"{\"id\":null,\"method\":\"ping\"}"_s).isEmpty());
    EXPECT_TRUE(answer(u"{\"method\":\"ping\",\"id\" : null }"_s).isEmpty());
    EXPECT_TRUE(answer(u"{\"method\":\"notifications/initialized\"}"_s).isEmpty());
    // A missing method, or one that is not a string, is met with silence even though there is an
    // id to answer to.
    EXPECT_TRUE(answer(u"{\"id\":3}"_s).isEmpty());
    EXPECT_TRUE(answer(u"{\"method\":7,\"id\":3}"_s).isEmpty());
    EXPECT_TRUE(answer(u"{}"_s).isEmpty());
    EXPECT_TRUE(answer(u"  \t"_s).isEmpty());
}

TEST_F(ServerTest, ParseErrors)
{
    // Valid JSON that is not an object is refused just like broken text, so batches in an array
    // are not served. The id is null because none was read.
    for (const QString& line : {u"[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}]"_s, u"42"_s, u"\"ping\""_s, u"{oops"_s})
        EXPECT_EQ(answer(line), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})") << line.toStdString();
}

TEST_F(ServerTest, Initialize)
{
    // params is pasted in with its own leading comma, so an empty string gives a request without
    // the member.
    const auto version = [&](const QString& params) {
        return object(u"{\"id\":1,\"method\":\"initialize\""_s + params + u"}"_s)[u"result"_s][u"protocolVersion"_s].toString();
    };
    for (const QString& v : Server::protocolVersions)
        EXPECT_EQ(version(u",\"params\":{\"protocolVersion\":\""_s + v + u"\"}"_s), v);
    // An unknown version, a number and no version at all lead to the same fallback, 2025-11-25.
    EXPECT_EQ(version(u",\"params\":{\"protocolVersion\":\"2099-01-01\"}"_s), u"2025-11-25"_s);
    EXPECT_EQ(version(u",\"params\":{\"protocolVersion\":20250326}"_s), u"2025-11-25"_s);
    EXPECT_EQ(version(QString()), u"2025-11-25"_s);

    const QJsonObject result = object(u"{\"id\":1,\"method\":\"initialize\"}"_s)[u"result"_s].toObject();
    EXPECT_EQ(result[u"capabilities"_s].toObject(), QJsonDocument::fromJson(R"({"tools":{"listChanged":false}})").object());
    EXPECT_EQ(result[u"serverInfo"_s].toObject(),
              QJsonDocument::fromJson(R"({"name":"orlatch","title":"Orlatch","version":"1.0.0"})").object());
    EXPECT_EQ(result[u"instructions"_s].toString(), Tools::instructions);
}

TEST_F(ServerTest, MethodsAndErrors)
{
    EXPECT_EQ(answer(u"{\"id\":2,\"method\":\"Ping\"}"_s),
              R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: Ping"}})");
    EXPECT_EQ(answer(u"{\"id\":2,\"method\":\"resources/list\"}"_s), R"({"jsonrpc":"2.0","id":2,"result":{"resources":[]}})");
    EXPECT_EQ(answer(u"{\"id\":2,\"method\":\"prompts/list\",\"params\":[]}"_s), R"({"jsonrpc":"2.0","id":2,"result":{"prompts":[]}})");
    // None of the three has a name that is a string. This is found before the marker is looked
    // for, since the folder is still empty here.
    for (const QString& line : {u"{\"id\":5,\"method\":\"tools/call\",\"params\":{\"arguments\":{}}}"_s,
                                u"{\"id\":5,\"method\":\"tools/call\"}"_s, u"{\"id\":5,\"method\":\"tools/call\",\"params\":{\"name\":3}}"_s})
        EXPECT_EQ(answer(line), R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Missing tool name"}})");

    Fixture::writeMarker(dir.path());
    // An unknown tool is reported inside a normal result with isError set, not as a protocol error
    // like an unknown method. The arguments of the wrong type do not get in the way.
    const QJsonObject unknown = object(u"{\"id\":6,\"method\":\"tools/call\",\"params\":{\"name\":\"nope\",\"arguments\":\"x\"}}"_s);
    EXPECT_EQ(unknown[u"result"_s].toObject(),
              QJsonDocument::fromJson(R"({"content":[{"type":"text","text":"Unknown tool: nope"}],"isError":true})").object());
    // Replies stay one line, with plain slashes and UTF-8 text.
    const QByteArray listed = answer(u"{\"id\":7,\"method\":\"tools/call\",\"params\":{\"name\":\"list_recordings\",\"arguments\":[1]}}"_s);
    // The backslash and the n are two characters here: the line feed in the tool's text must reach
    // the client escaped.
    EXPECT_TRUE(listed.contains("\\nNo recordings match."));
}

TEST_F(ServerTest, ToolList)
{
    const QJsonArray tools = object(u"{\"id\":1,\"method\":\"tools/list\"}"_s)[u"result"_s][u"tools"_s].toArray();
    QStringList names;
    for (const QJsonValue& t : tools)
        names.append(t[u"name"_s].toString());
    // The order matters to the checks below, which pick tools by index.
    EXPECT_EQ(names, (QStringList{u"list_recordings"_s, u"search_recordings"_s, u"get_transcript"_s, u"open_in_orlatch"_s, u"get_notes"_s}));
    const QJsonObject search = tools[1].toObject();
    EXPECT_EQ(search[u"inputSchema"_s][u"required"_s].toArray(), QJsonArray{u"query"_s});
    EXPECT_EQ(search[u"inputSchema"_s][u"properties"_s][u"ids"_s].toObject(),
              QJsonDocument::fromJson(R"({"type":"array","items":{"type":"string"},"description":"Only these recordings."})").object());
    EXPECT_FALSE(tools[0][u"inputSchema"_s].toObject().contains(u"required"_s));
    EXPECT_EQ(tools[3][u"annotations"_s].toObject(),
              QJsonDocument::fromJson(R"({"readOnlyHint":false,"destructiveHint":false,"idempotentHint":true,"openWorldHint":false})").object());
    EXPECT_TRUE(tools[4][u"annotations"_s][u"readOnlyHint"_s].toBool());
}

TEST_F(ServerTest, EncodeRefusesWhatJsonCannotHold)
{
    Json::Object reply;
    // put accepts NaN, which JSON has no form for; the refusal comes from encode, as an empty
    // optional.
    Json::put(reply, u"x"_s, std::nan(""));
    EXPECT_FALSE(Server::encode(reply));
    Json::Object fine;
    Json::put(fine, u"link"_s, u"http://127.0.0.1:47823/open?r=a&t=1 会\n"_s);
    EXPECT_EQ(*Server::encode(fine), QByteArray("{\"link\":\"http://127.0.0.1:47823/open?r=a&t=1 会\\n\"}\n"));
}
