/*
 * Checks how LocalLinks answers requests for opening a recording, mostly by passing request text
 * straight to handle() with no socket. The fixture supplies the two callbacks, one saying whether
 * an id is known and one opening a URL, and records their calls, so tests can check both the reply
 * and what was or wasn't asked. Plain tests then compare the built links, pages and response bytes
 * exactly. The last one runs systemOpen() against a script placed first on PATH and watches /proc
 * to see its process go away.
 */
#include "mcp/LocalLinks.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

using namespace Qt::StringLiterals;

// GoogleTest finds this by the namespace of its argument, so it must stay outside the unnamed
// namespace below. The body is cut to 80 characters to keep a failed page comparison readable.
void PrintTo(const LocalLinks::Reply& reply, std::ostream* os)
{
    *os << '{' << reply.status.toStdString() << ", " << reply.contentType.toStdString() << ", "
        << reply.body.left(80).toStdString() << '}';
}

namespace {

// Our child processes, running or zombie, from /proc.
QSet<int> children()
{
    QSet<int> pids;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        // "pid (name) state ppid ...": the name may hold anything, so read after its last ')'.
        const QByteArray stat = readFile(u"/proc/"_s + entry + u"/stat"_s);
        // For "42 (a) b) S 7 ..." the text after the last bracket is "S 7 ...", so fields[1] is
        // the parent, 7. Without simplified() the leading space would add an empty first field and
        // shift the index.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
        if (fields.size() > 1 && fields[1].toInt() == int(::getpid()))
            pids.insert(pid);
    }
    return pids;
}

// GoogleTest builds a new fixture for each test, so the recorded calls start empty and the opener
// starts out succeeding.
class LocalLinksTest : public ::testing::Test {
protected:
    LocalLinksTest()
        : links(
              [this](const QString& id) {
                  // Recorded before the answer is given, so asked also holds ids that turn out to
                  // be unknown.
                  asked.append(id);
                  return id.startsWith(u"2025"_s);
              },
              [this](const QString& url) {
                  opened.append(url);
                  return openAnswer;
              })
    {
    }

    // Sends a GET with an accepted Host line. Each header line in extra must bring its own CRLF,
    // because the blank line that ends the headers follows directly.
    LocalLinks::Reply get(const QString& target, const QString& extra = {}) const
    {
        return links.handle(u"GET "_s + target + u" HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n"_s + extra + u"\r\n"_s);
    }

    QStringList asked;
    QStringList opened;
    bool openAnswer = true;
    // Declared last, so the members its callbacks write to are built before it and destroyed after
    // it.
    LocalLinks links;
};

const LocalLinks::Reply forbidden{u"403 Forbidden"_s, u"text/plain"_s, u"forbidden"_s};
const LocalLinks::Reply badRequest{u"400 Bad Request"_s, u"text/plain"_s, u"bad request"_s};
// This plain text 404 is for unknown paths. An unknown recording gets an HTML page under the same
// status, and comparing whole replies keeps the two apart.
const LocalLinks::Reply notFound{u"404 Not Found"_s, u"text/plain"_s, u"not found"_s};
const LocalLinks::Reply probe{u"200 OK"_s, u"text/plain"_s, u"orlatch-mcp"_s};

}  // namespace

TEST_F(LocalLinksTest, HostMustBeOurs)
{
    // The header name may be in any case and blanks around the value are dropped.
    for (const QString& host : {u"Host: 127.0.0.1:47823"_s, u"Host: localhost:47823"_s, u"HOST:   127.0.0.1:47823  "_s,
                                u"host:\t127.0.0.1:47823"_s})
        EXPECT_EQ(links.handle(u"GET /orlatch HTTP/1.1\r\n"_s + host + u"\r\n\r\n"_s), probe) << host.toStdString();
    // The value itself is matched exactly: capitals, a missing port, the IPv6 loopback address or
    // no Host line at all are refused.
    for (const QString& host : {u"Host: LOCALHOST:47823"_s, u"Host: 127.0.0.1"_s, u"Host: [::1]:47823"_s,
                                u"Host: evil.example:47823"_s, u"X-Other: 1"_s})
        EXPECT_EQ(links.handle(u"GET /orlatch HTTP/1.1\r\n"_s + host + u"\r\n\r\n"_s), forbidden) << host.toStdString();
    // Bare line feeds make it all one line: no Host line is found.
    EXPECT_EQ(links.handle(u"GET /orlatch HTTP/1.1\nHost: 127.0.0.1:47823\n\n"_s), forbidden);
}

TEST_F(LocalLinksTest, RequestLineAndPath)
{
    // The bare GET and the empty request have no Host line yet get 400 rather than 403, so the
    // request line is judged before the host.
    for (const QString& request : {u"POST /open?r=x HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n\r\n"_s,
                                   u"get /orlatch HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n\r\n"_s, u"GET"_s, QString(),
                                   u"GET /a%zz HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n\r\n"_s})
        EXPECT_EQ(links.handle(request), badRequest) << request.toStdString();
    EXPECT_EQ(get(u"/open/"_s), notFound);
    EXPECT_EQ(get(u"/favicon.ico"_s), notFound);
    // A full URL as the target is reduced to its path.
    EXPECT_EQ(get(u"http://127.0.0.1:47823/orlatch"_s), probe);
    EXPECT_EQ(links.handle(u"GET   /orlatch   HTTP/1.1\r\nHost: localhost:47823\r\n\r\n"_s), probe);
}

TEST_F(LocalLinksTest, OpensOnlyNavigationsToKnownRecordings)
{
    const auto opened200 = get(u"/open?r=2025-03-01_101500&t=90.7"_s, u"Sec-Fetch-Mode: Navigate\r\n"_s);
    EXPECT_EQ(opened200.status, u"200 OK"_s);
    EXPECT_EQ(opened200.contentType, u"text/html; charset=utf-8"_s);
    EXPECT_EQ(opened200.body, LocalLinks::page(u"Opened in Orlatch"_s, true));
    EXPECT_EQ(opened, QStringList{u"orlatch://open/2025-03-01_101500?t=90"_s});

    // Scripts, sub-resources and frames on another site never open the app.
    for (const QString& fetch :
         {u"Sec-Fetch-Mode: cors\r\n"_s, u"sec-fetch-mode: no-cors\r\n"_s,
          u"Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe\r\n"_s, u"Sec-Fetch-Dest: frame\r\n"_s,
          u"Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: embed\r\n"_s, u"Sec-Fetch-Dest: object\r\n"_s,
          u"Sec-Fetch-Dest: image\r\n"_s, u"Sec-Fetch-Dest: \r\n"_s})
        EXPECT_EQ(get(u"/open?r=2025-03-01_101500"_s, fetch), forbidden) << fetch.toStdString();
    // A top-level navigation, told or not, opens.
    for (const QString& fetch : {u"Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n"_s,
                                 u"sec-fetch-dest:\tDocument \r\nSec-Fetch-Site: cross-site\r\n"_s, QString()})
        EXPECT_EQ(get(u"/open?r=2025-03-01_101500"_s, fetch).status, u"200 OK"_s) << fetch.toStdString();
    // One from the first request and three from the top-level navigations; the eight refused ones
    // added nothing.
    EXPECT_EQ(opened.size(), 4);

    opened.clear();
    // A time that is negative, not a number, led by a space, absent or followed by other text
    // opens the recording at 0 instead of failing.
    for (const QString& t : {u"&t=-5"_s, u"&t=abc"_s, u"&t=%2012"_s, u""_s, u"&t=12x"_s})
        get(u"/open?r=2025-03-01_101500"_s + t);
    get(u"/open?t=1e9&r=2025-03-01_101500&r=other"_s);
    // Five copies of the link at 0, then the last request: 1e9 is capped at 31536000, and the
    // first of its two r values wins.
    EXPECT_EQ(opened, (QStringList{5, u"orlatch://open/2025-03-01_101500?t=0"_s} << u"orlatch://open/2025-03-01_101500?t=31536000"_s));

    asked.clear();
    const auto missing = LocalLinks::Reply{u"404 Not Found"_s, u"text/html; charset=utf-8"_s,
                                           LocalLinks::page(u"This recording isn't on this computer."_s, false)};
    // No id, an empty one, 81 characters, a slash, a space, two dots in a row and a non-ASCII
    // letter all get the same page as an unknown recording.
    for (const QString& r : {u""_s, u"r="_s, u"r="_s + QString(81, u'a'), u"r=a%2Fb"_s, u"r=a%20b"_s, u"r=a..b"_s,
                             u"r=..%2FSessions"_s, u"r=%E4%BC%9A"_s})
        EXPECT_EQ(get(u"/open?"_s + r), missing) << r.toStdString();
    EXPECT_TRUE(asked.isEmpty());  // malformed ids never reach the file system
    EXPECT_EQ(get(u"/open?r=unknown-id"_s), missing);
    EXPECT_EQ(asked, QStringList{u"unknown-id"_s});

    openAnswer = false;
    EXPECT_EQ(get(u"/open?r=2025-03-01_101500"_s),
              (LocalLinks::Reply{u"500 Internal Server Error"_s, u"text/html; charset=utf-8"_s,
                                 LocalLinks::page(u"Couldn't open Orlatch. Is it installed on this computer?"_s, false)}));
}

// The pages a browser shows the user are true on Linux.
TEST_F(LocalLinksTest, PagesNameNoOtherPlatform)
{
    // The match is case-sensitive, so the -apple-system font name in the page style does not trip
    // it.
    static const QRegularExpression foreign(uR"(\bMac\b|\bmacOS\b|Finder|Applications|[⌘⌃⌥])"_s);
    QStringList pages{get(u"/open?r=unknown-id"_s).body, get(u"/open?r=2025-03-01_101500"_s).body};
    // Switched between requests to get the third page, the one for a failed open, after the
    // unknown and opened ones.
    openAnswer = false;
    pages << get(u"/open?r=2025-03-01_101500"_s).body;
    for (const QString& page : pages)
        EXPECT_FALSE(page.contains(foreign)) << page.toStdString();
}

TEST(LocalLinks, PageLinkAndResponse)
{
    EXPECT_EQ(LocalLinks::link(u"2025-03-01_101500"_s, 75.9), u"http://127.0.0.1:47823/open?r=2025-03-01_101500&t=75"_s);
    EXPECT_EQ(LocalLinks::page(u"Hi"_s, false),
              u"<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"robots\" content=\"noindex\"><title>Orlatch"
              "</title></head><body style=\"font:16px -apple-system,sans-serif;color:#1d1d1f;background:#fbfaf8;display:"
              "grid;place-items:center;align-content:center;min-height:90vh;margin:0;text-align:center\"><p>Hi</p></body>"
              "</html>"_s);
    // Passing true adds the hint and a script that tries to close the tab after 150 ms.
    EXPECT_TRUE(LocalLinks::page(u"Hi"_s, true)
                    .endsWith(u"<p>Hi</p><p style=\"color:#6e6e73;font-size:14px\">You can close this tab.</p><script>"
                              "setTimeout(function(){window.close()},150)</script></body></html>"_s));
    // The length is that of the body alone: orlatch-mcp is 11 bytes.
    EXPECT_EQ(LocalLinks::response({u"200 OK"_s, u"text/plain"_s, u"orlatch-mcp"_s}),
              QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\nCache-Control: no-store\r\n"
                         "Connection: close\r\n\r\norlatch-mcp"));
}

TEST(LocalLinks, SystemOpenAnswersAndReapsTheOpener)
{
    // A stand-in for the desktop's URL handler, first on PATH.
    QTemporaryDir bin;
    const QString opener = bin.path() + u"/xdg-open"_s;
    // The old PATH is kept behind the new directory so that the script can still find sleep.
    const ScopedEnv path("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    const auto handler = [&](const QByteArray& script) {
        // Writes its first argument to a file named after the script itself, xdg-open.url, with no
        // newline added, so the bytes can be compared with the URL directly.
        writeFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.url\"\n" + script + '\n');
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    LocalLinks links([](const QString&) { return true; });
    const QString url = u"orlatch://open/2025-03-01_101500?t=90"_s;

    // The handler's exit status decides the answer: 0 is success, 3 is failure.
    for (const auto& [script, answer] : {std::pair{"exit 0", true}, std::pair{"exit 3", false}}) {
        handler(script);
        EXPECT_EQ(links.systemOpen(url), answer) << script;
        EXPECT_EQ(readFile(opener + u".url"_s), url.toUtf8());
    }

    // A handler still busy when the answer is due has taken the link; once it ends it
    // must not stay behind as a zombie, though this thread, like the request loop, runs
    // no events (so the waits below poll rather than process events).
    handler("exec sleep 1");
    // Taken before the start, so that the difference afterwards is the opener alone. Because of
    // exec, sleep takes over the shell's process instead of adding a second one.
    const QSet<int> before = children();
    // The limit of 100 ms passes well before the one second sleep ends, and running out of time
    // counts as success.
    EXPECT_TRUE(links.systemOpen(url, std::chrono::milliseconds(100)));
    const QSet<int> started = children() - before;
    ASSERT_EQ(started.size(), 1);  // still running: the case under test
    const QDeadlineTimer deadline(10'000);
    // An ended child stays in /proc as a zombie until its parent waits for it, so its
    // disappearance shows that it was reaped.
    while (children().contains(*started.begin()) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(children().contains(*started.begin())) << "opener " << *started.begin() << " not reaped";

    // No handler at all (and not the machine's own either).
    EXPECT_TRUE(QFile::remove(opener));
    const ScopedEnv only("PATH", bin.path().toLocal8Bit());
    // A handler that cannot be started is a failure, unlike one that is merely slow.
    EXPECT_FALSE(links.systemOpen(url));
}
