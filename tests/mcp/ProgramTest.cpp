/*
 * Runs the built server as a child process and checks it from outside: JSON-RPC lines on its
 * pipes, notices on standard error, the exit status, and the links it answers on port 47823. Mcp
 * carries the conversation one request at a time, so an unread or surplus line would shift later
 * answers. ProgramTest builds a throwaway home with five recordings and an xdg-open script that
 * logs URLs. The long test is one session whose steps depend on order: the first call must come
 * before the marker is written, and the second server must start while the first still holds the
 * port.
 */
#include "mcp/Fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Fixture::utc;

namespace {

// orlatch-mcp as an assistant runs it: a child process spoken to over its pipes.
class Mcp {
public:
    Mcp(const QString& home, const QStringList& arguments)
    {
        // QProcess takes its environment and working directory when it starts, so all of this has
        // to come before start().
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
        env.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
        // The desktop's URL handler is ours: it notes each URL instead of opening it.
        env.insert(u"PATH"_s, home + u"/bin:"_s + env.value(u"PATH"_s));
        env.insert(u"OPENED_LOG"_s, home + u"/opened.txt"_s);
        process.setProcessEnvironment(env);
        // Relative folders on the command line resolve against this directory; CommandLine relies
        // on it when --data is given a bare name.
        process.setWorkingDirectory(home);
        process.start(QString::fromUtf8(ORLATCH_MCP_PATH), arguments);
        EXPECT_TRUE(process.waitForStarted());
    }
    ~Mcp()
    {
        // A failed ASSERT leaves a test before finish(), with the child still waiting for input.
        // Killing it and waiting here keeps it from outliving the test and its temporary home.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // QProcess only buffers the bytes. With no event loop running here they go out during the next
    // wait, usually the one in readLine().
    void send(const QByteArray& line) { process.write(line + '\n'); }

    // Takes the next line out as the answer, without comparing ids. A line that isn't a JSON
    // object gives an empty object, whose fields read as empty strings, 0 or false.
    QJsonObject request(const QByteArray& line)
    {
        send(line);
        return QJsonDocument::fromJson(readLine()).object();
    }
    // Returns the "result" member alone. A protocol error has no such member and so comes back as
    // an empty object; use request() to look at "error".
    QJsonObject call(int id, const QString& tool, const QJsonObject& arguments = {})
    {
        QJsonObject params{{u"name"_s, tool}, {u"arguments"_s, arguments}};
        QJsonObject message{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"method"_s, u"tools/call"_s}, {u"params"_s, params}};
        return request(QJsonDocument(message).toJson(QJsonDocument::Compact))[u"result"_s].toObject();
    }
    static QString text(const QJsonObject& result) { return result[u"content"_s][0][u"text"_s].toString(); }

    QByteArray readLine()
    {
        // One deadline covers the whole line, however many pieces it arrives in, since each wait
        // gets only the time that remains.
        const QDeadlineTimer deadline(20'000);
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(int(deadline.remainingTime()));
        QByteArray line = process.readLine();
        EXPECT_TRUE(line.endsWith('\n')) << line.toStdString();
        // Only a real line feed is cut, so a partial line left by a timeout keeps its last
        // character.
        return line.chopped(line.endsWith('\n') ? 1 : 0);
    }

    // Closing the input is how the server is asked to stop; QProcess first writes out what is
    // still buffered. A crash gives -1, so it can't pass for a clean exit with code 0.
    int finish()
    {
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(20'000));
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QProcess process;
};

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
    {
        writeFile(home.path() + u"/bin/xdg-open"_s, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$OPENED_LOG\"\n");
        // A PATH lookup passes over files without the execute right, and would then find the
        // machine's own xdg-open further along.
        QFile::setPermissions(home.path() + u"/bin/xdg-open"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        AIReadFile longTalk = Fixture::recording(u"2025-03-07_101500"_s, u"调度 deep dive"_s, utc(2025, 3, 7, 9, 15),
                                                 Fixture::mixedTranscript(900));
        longTalk.notes = u"Notes: GPU 集群 budget, see [00:10:00]"_s;
        // The mark at 600 seconds is the one get_notes later shows as 10:00 with t=600 in its
        // link.
        longTalk.marks = {{600, u"budget"_s}};
        Fixture::write(root(), longTalk);
        // The four standups say the same words under titles that differ in one digit, so their
        // search scores tie and only the dates can order them.
        for (int i = 0; i < 4; ++i) {
            Fixture::write(root(), Fixture::recording(u"2025-03-0%1_090000"_s.arg(i + 1), u"Standup %1"_s.arg(i + 1),
                                                      utc(2025, 3, i + 1, 8),
                                                      {{0, 20, std::nullopt, u"模型 scheduler status, nothing else"_s}}));
        }
    }

    QString root() const { return home.path() + u"/Library"_s; }
    // The script ends each URL with a line feed, so the empty piece after the last one is dropped.
    QStringList opened() const { return QString::fromUtf8(readFile(home.path() + u"/opened.txt"_s)).split(u'\n', Qt::SkipEmptyParts); }

    QTemporaryDir home;
};

// Reads until the server closes the connection, not by any length header. Blocking is fine here
// because the server runs in another process.
QByteArray get(const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, 47823);
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n\r\n");
    QByteArray answer;
    const QDeadlineTimer deadline(20'000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
        answer += socket.readAll();
    }
    // Bytes that arrived together with the close are still buffered once the loop ends.
    return answer + socket.readAll();
}

}  // namespace

TEST_F(ProgramTest, ServesAnAssistantOverItsPipes)
{
    Mcp mcp(home.path(), {u"--data"_s, root()});

    // Before the app has prepared the library, every tool answers so.
    const QJsonObject early = mcp.call(1, u"list_recordings"_s);
    EXPECT_TRUE(early[u"isError"_s].toBool());
    EXPECT_TRUE(Mcp::text(early).startsWith(u"Orlatch hasn't prepared the recordings"_s));

    // The four known versions come back as asked; 1999-01-01 is answered with 2025-11-25.
    for (const QString& version : {u"2025-11-25"_s, u"2025-06-18"_s, u"2025-03-26"_s, u"2024-11-05"_s, u"1999-01-01"_s}) {
        const QJsonObject reply = mcp.request(R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":")"
                                              + version.toUtf8() + R"("}})");
        EXPECT_EQ(reply[u"id"_s].toString(), u"init"_s);
        EXPECT_EQ(reply[u"result"_s][u"protocolVersion"_s].toString(), version == u"1999-01-01"_s ? u"2025-11-25"_s : version);
    }
    // A notification gets no answer: the next line out is the ping's.
    mcp.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(mcp.request(R"({"jsonrpc":"2.0","id":2,"method":"ping"})"), QJsonDocument::fromJson(R"({"jsonrpc":"2.0","id":2,"result":{}})").object());
    EXPECT_EQ(mcp.request(R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})")[u"result"_s][u"tools"_s].toArray().size(), 5);

    // The app writes its marker while the server runs: the next call sees it.
    Fixture::writeMarker(root());
    const QStringList listed = Mcp::text(mcp.call(4, u"list_recordings"_s, {{u"limit"_s, 2}})).split(u'\n');
    EXPECT_EQ(listed[1], u"5 recordings match; showing 1\u20132."_s);
    EXPECT_TRUE(listed[2].startsWith(u"- id: 2025-03-07_101500 | \"调度 deep dive\""_s));
    EXPECT_EQ(listed.last(), u"More: call again with offset=2."_s);

    // Paging to the end of a long mixed transcript.
    QJsonObject page{{u"id"_s, u"2025-03-07_101500"_s}};
    QStringList lines;
    int pages = 0;
    for (;; ++pages) {
        // Stops the loop if "from" ever fails to move forward.
        ASSERT_LT(pages, 30);
        const QStringList got = Mcp::text(mcp.call(10 + pages, u"get_transcript"_s, page)).split(u'\n');
        const qsizetype body = got.indexOf(QString()) + 1;
        if (!got.last().startsWith(u"More: "_s)) {
            lines += got.mid(body);
            break;
        }
        // Leaves out the last two lines, the "More:" line and the one before it, which aren't
        // transcript.
        lines += got.mid(body, got.size() - body - 2);
        // Keeps what follows "from=" less the closing full stop: "from=12:30." gives "12:30".
        page[u"from"_s] = got.last().section(u"from="_s, 1).chopped(1);
    }
    // A paragraph repeated where two pages meet counts once, so exactly 900 must remain.
    lines.removeDuplicates();
    // The count goes up only when a "More:" line was followed, so 3 means at least four replies.
    EXPECT_GE(pages, 3);
    EXPECT_EQ(lines.size(), 900);
    EXPECT_TRUE(lines.first().startsWith(u"[0:00] 第0段"_s));
    // Paragraph 899 starts at 8990 seconds, ten for each one before it: 2:29:50.
    EXPECT_TRUE(lines.last().startsWith(u"[2:29:50] Point 899:"_s));

    // Search: Chinese text is found, and one recording gives at most three hits.
    const QStringList hits = Mcp::text(mcp.call(50, u"search_recordings"_s, {{u"query"_s, u"调度"_s}, {u"limit"_s, 20}})).split(u'\n');
    int fromLong = 0;
    for (const QString& l : hits)
        fromLong += l.contains(u"(id: 2025-03-07_101500,"_s) ? 1 : 0;
    EXPECT_EQ(fromLong, 3);
    EXPECT_TRUE(hits[0].startsWith(u"1. \"调度 deep dive\""_s));
    EXPECT_TRUE(hits[0].contains(u"](http://127.0.0.1:47823/open?r=2025-03-07_101500&t="_s));
    const QStringList standups = Mcp::text(mcp.call(51, u"search_recordings"_s, {{u"query"_s, u"scheduler status"_s}})).split(u'\n');
    // Four standups score alike and come newest first, before the long talk's three.
    ASSERT_EQ(standups.size(), 2 * 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(standups[2 * i].startsWith(u"%1. \"Standup %2\""_s.arg(i + 1).arg(4 - i))) << standups[2 * i].toStdString();
    EXPECT_TRUE(standups[8].startsWith(u"5. \"调度 deep dive\""_s));
    // A query of nothing but a common word is refused as an error, not answered with an empty
    // list.
    EXPECT_TRUE(mcp.call(52, u"search_recordings"_s, {{u"query"_s, u"the"_s}})[u"isError"_s].toBool());

    const QString notes = Mcp::text(mcp.call(60, u"get_notes"_s, {{u"id"_s, u"2025-03-07_101500"_s}}));
    EXPECT_TRUE(notes.contains(u"## AI notes\nNotes: GPU 集群 budget, see [00:10:00]\n"_s));
    EXPECT_TRUE(notes.contains(u"- [10:00](http://127.0.0.1:47823/open?r=2025-03-07_101500&t=600) budget"_s));

    // Opening a moment goes through the desktop's URL handler, from a tool and from a link.
    EXPECT_EQ(Mcp::text(mcp.call(61, u"open_in_orlatch"_s, {{u"id"_s, u"2025-03-07_101500"_s}, {u"at"_s, u"1:02:03"_s}})),
              u"Opened \"调度 deep dive\" in Orlatch at 1:02:03."_s);
    EXPECT_TRUE(get("/open?r=2025-03-01_090000&t=5").startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(get("/open?r=2025-03-09_000000&t=5").startsWith("HTTP/1.1 404 Not Found"));
    // 1:02:03 is 3723 seconds. The link to an unknown recording got a 404 and must leave no entry,
    // so the log holds exactly two URLs in call order.
    EXPECT_EQ(opened(), (QStringList{u"orlatch://open/2025-03-07_101500?t=3723"_s, u"orlatch://open/2025-03-01_090000?t=5"_s}));

    const QJsonObject unknown = mcp.call(62, u"get_transcript"_s, {{u"id"_s, u"nope"_s}});
    EXPECT_TRUE(unknown[u"isError"_s].toBool());
    EXPECT_EQ(Mcp::text(unknown), u"No recording with that id. Use list_recordings or search_recordings to find one."_s);
    // An id given as a number is an error, even though its digits begin a real id.
    for (const QString& tool : {u"get_notes"_s, u"open_in_orlatch"_s})
        EXPECT_TRUE(mcp.call(64, tool, {{u"id"_s, 2025}})[u"isError"_s].toBool()) << tool.toStdString();
    EXPECT_EQ(Mcp::text(mcp.call(63, u"delete_everything"_s)), u"Unknown tool: delete_everything"_s);
    // -32700 is JSON-RPC's parse error. The session goes on after it, as the final ping shows.
    EXPECT_EQ(mcp.request("not json")[u"error"_s][u"code"_s].toInt(), -32700);

    // A second copy cannot take the port, says so, and still hands out links the first one serves.
    {
        Mcp second(home.path(), {u"--data"_s, root()});
        const QString secondNotes = Mcp::text(second.call(1, u"get_notes"_s, {{u"id"_s, u"2025-03-01_090000"_s}}));
        EXPECT_TRUE(secondNotes.contains(u"Link to a moment: http://127.0.0.1:47823/open?r=2025-03-01_090000&t=0 "_s));
        EXPECT_EQ(second.finish(), 0);
        EXPECT_EQ(QString::fromUtf8(second.process.readAllStandardError()),
                  u"orlatch-mcp: serving "_s + root() + u"\norlatch-mcp: link port 47823 in use; sharing it or using orlatch.app links\n"_s);
    }

    // The last line needs no line feed; end of input ends the server with status 0.
    mcp.process.write(R"({"jsonrpc":"2.0","id":99,"method":"ping"})");
    // The buffered ping is still written before the pipe closes, so the server sees a last line
    // ended by end of input.
    mcp.process.closeWriteChannel();
    EXPECT_EQ(mcp.readLine(), R"({"jsonrpc":"2.0","id":99,"result":{}})");
    EXPECT_EQ(mcp.finish(), 0);
    // Standard output carries the protocol, so nothing may be left on it once each answer has been
    // read.
    EXPECT_TRUE(mcp.process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(QString::fromUtf8(mcp.process.readAllStandardError()), u"orlatch-mcp: serving "_s + root() + u"\n"_s);
}

TEST_F(ProgramTest, CommandLine)
{
    // Starts a server with the arguments and ends its input at once. The status comes back through
    // the pointer, so it is checked in a statement after the run.
    const auto run = [&](const QStringList& arguments, int* status) {
        Mcp mcp(home.path(), arguments);
        *status = mcp.finish();
        return std::pair{QString::fromUtf8(mcp.process.readAllStandardOutput()),
                         QString::fromUtf8(mcp.process.readAllStandardError())};
    };
    int status = -1;
    EXPECT_EQ(run({u"--data"_s, u"/x"_s, u"--version"_s}, &status).first, u"orlatch-mcp 1.0.0\n"_s);
    EXPECT_EQ(status, 0);
    // --version is acted on before the missing folder is noticed; without it, the same dangling
    // --data ends with status 2 below.
    EXPECT_EQ(run({u"--version"_s, u"--data"_s}, &status), (std::pair{u"orlatch-mcp 1.0.0\n"_s, QString()}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run({u"--data"_s}, &status), (std::pair{QString(), u"orlatch-mcp: --data needs a folder\n"_s}));
    EXPECT_EQ(status, 2);
    // --data takes the next argument whatever it looks like, so "--version" becomes a folder under
    // the working directory.
    EXPECT_EQ(run({u"--data"_s, u"--version"_s}, &status),
              (std::pair{QString(), u"orlatch-mcp: serving "_s + home.path() + u"/--version\n"_s}));
    EXPECT_EQ(status, 0);
    // The last --data wins, and its trailing slash is dropped.
    EXPECT_EQ(run({u"--data"_s, u"~/Lib"_s, u"--data"_s, u"/tmp/L/"_s}, &status).second, u"orlatch-mcp: serving /tmp/L\n"_s);
    // No shell is involved, so the server itself has to expand the tilde, using HOME.
    EXPECT_EQ(run({u"--data"_s, u"~/Lib"_s}, &status).second, u"orlatch-mcp: serving "_s + home.path() + u"/Lib\n"_s);
    // Neither argument is recognised, not even --data with an equals sign, so the server falls
    // back to the folder under XDG_DATA_HOME.
    EXPECT_EQ(run({u"--verbose"_s, u"--data=/x"_s}, &status).second,
              u"orlatch-mcp: serving "_s + home.path() + u"/.local/share/Orlatch\n"_s);
    EXPECT_EQ(status, 0);
}
