// The tool server's requests: JSON-RPC lines as an AI assistant sends them, over a small
// library. Every reply is one line of JSON that answers the request's own id.
#include "Fuzz.h"

#include "aitools/AIReadCoding.h"
#include "base/JsonReader.h"
#include "mcp/Server.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Sends the input line by line to a tool server over a library of two small recordings, and checks
// the form of the replies. The server and its files are made on first use and shared by later
// inputs. This date anchors both the recordings and the server's clock, so replies do not hang on
// the day of the run.
const QDateTime recorded = QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC);

// Two recordings, one with the canaries in its title and every paragraph.
QString libraryRoot()
{
    const QString root = Fuzz::path(u"mcp/"_s);
    int n = 0;
    for (const QString& title : {u"Weekly sync"_s, Fuzz::canaries().join(u' ')}) {
        AIReadFile file;
        // Gives the ids 2025-05-01_140300 and 2025-05-01_140301, which the seeds ask for by name.
        // n goes up further down, at the creation date, so the id has to be made first.
        file.id = u"2025-05-01_14030"_s + QString::number(n);
        file.title = title;
        file.kind = u"online"_s;
        file.createdAt = recorded.addDays(n++);
        file.language = u"en-US"_s;
        file.source = u"v1|en|fuzz"_s;
        double at = 0;
        for (const QString& text : Fuzz::canaries()) {
            // The English words at the end give the "scheduler job" seed something to find,
            // whatever the canary is.
            file.paragraphs.push_back({at, at + 9.5, std::nullopt, text + u" the scheduler assigns each job"_s});
            at += 10;
        }
        // By now 10 seconds for each canary, half a second past the last paragraph's end.
        file.duration = at;
        Fuzz::writeBytes(root + u"Sessions/"_s + file.id + u"/ai-read.json"_s, AIReadCoding::encode(file));
    }
    // The app's word that the files are ready, without which every tool only says so.
    Fuzz::writeBytes(root + u"ai-access.json"_s, AIReadCoding::encode(AIReadyMarker{1, recorded}));
    return root;
}

const Server& server()
{
    static const Server s([] {
        // The clock stands three days after the first recording and the zone is UTC, whatever the
        // machine is set to.
        Tools tools(std::make_shared<Library>(libraryRoot()), [] { return recorded.addDays(3); }, QTimeZone::utc());
        tools.link = [](const QString& id, double at) { return u"http://127.0.0.1:47823/open?r="_s + id + u"&t="_s +
                                                               QString::number(at); };
        // Captures a copy of the function, as the local tools object is gone once the lambda
        // returns.
        tools.links = [link = tools.link] { return link; };
        return tools;
    }());
    return s;
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    for (const QByteArray& line : data.toByteArray().split('\n')) {
        const auto reply = server().handle(QString::fromUtf8(line));
        // A notification, having no id, gets no reply under JSON-RPC.
        if (!reply)
            continue;
        const auto bytes = Server::encode(*reply);
        check(bool(bytes), "a reply with no JSON form", line);
        check(bytes->endsWith('\n') && bytes->count('\n') == 1, "a reply that is not one line", *bytes);
        QJsonParseError error{};
        const QJsonDocument document = Json::document(*bytes, &error);
        check(error.error == QJsonParseError::NoError && document.isObject(), "a reply that is not a JSON object",
              *bytes);
        const QJsonObject object = document.object();
        // The two contains() must differ: a reply with both members fails, and so does one with
        // neither.
        check(object.value(u"jsonrpc"_s) == u"2.0"_s && (object.contains(u"result"_s) != object.contains(u"error"_s)),
              "a reply that is neither a result nor an error", *bytes);
        // Searches the encoded text, so the id is compared as written, quotes included. The comma
        // closes the match: without it, id 1 would also be found in "id":12.
        check(bytes->contains("\"id\":" + reply->id + ','), "a reply to another id", *bytes);
    }
}

void Fuzz::seeds(Seeds& out)
{
    const QByteArray init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"x","version":"1"}}})";
    out.add(init + "\n" + R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n" +
            R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    out.add(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
    for (const QString& text : canaries()) {
        const QByteArray query = Json::write(Json::Value(text));
        // Gives the text with its quotes and escapes, ready to be set into the request as it is.
        out.add(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"search_recordings","arguments":{"query":)" +
                query + R"(,"limit":5,"ids":["2025-05-01_140301"]}}})");
    }
    out.add(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"search_recordings","arguments":{"query":"scheduler job"}}})");
    // An array is not a valid JSON-RPC id. The dates take in both recordings, so limit 1 with
    // offset 1 asks for one past the first.
    out.add(R"({"jsonrpc":"2.0","id":[4],"method":"tools/call","params":{"name":"list_recordings","arguments":{"from":"2025-05-01","to":"2025-05-31","limit":1,"offset":1}}})");
    out.add(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"get_transcript","arguments":{"id":"2025-05-01_140301","from":10,"to":60}}})");
    out.add(R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"get_notes","arguments":{"id":"2025-05-01_140300"}}})");
    out.add(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"open_in_orlatch","arguments":{"id":"2025-05-01_140300","at":12}}})");
}
