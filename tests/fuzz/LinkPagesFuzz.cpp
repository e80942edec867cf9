// The tool server's link pages: HTTP requests as a browser (or another page) sends them
// to 127.0.0.1. Only our own pages come back, and only a known recording is opened.
#include "Fuzz.h"

#include "mcp/LocalLinks.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString known = u"2025-05-01_140307"_s;
// Filled by the callback below and shared by all inputs, as the links object is built once.
QStringList opened;

const LocalLinks& links()
{
    static const LocalLinks l([](const QString& id) { return id == known; },
                              [](const QString& url) {
                                  opened << url;
                                  // The URL's length decides whether opening succeeds, so both
                                  // outcomes occur and the same input always repeats. With t=125
                                  // the URL has 38 characters and opens; with t=12 it has 37 and
                                  // fails.
                                  return url.size() % 2 == 0;
                              });
    return l;
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    // Without this, URLs from earlier inputs would count against the limit of one per request.
    opened.clear();
    const LocalLinks::Reply reply = links().handle(QString::fromUtf8(data));
    // Replies are compared whole, status, type and body, so a page that echoes any part of the
    // request matches none of these.
    static const QList<LocalLinks::Reply> pages = {
        {u"400 Bad Request"_s, u"text/plain"_s, u"bad request"_s},
        {u"403 Forbidden"_s, u"text/plain"_s, u"forbidden"_s},
        {u"404 Not Found"_s, u"text/plain"_s, u"not found"_s},
        {u"200 OK"_s, u"text/plain"_s, u"orlatch-mcp"_s},
        {u"404 Not Found"_s, u"text/html; charset=utf-8"_s,
         LocalLinks::page(u"This recording isn't on this computer."_s, false)},
        {u"200 OK"_s, u"text/html; charset=utf-8"_s, LocalLinks::page(u"Opened in Orlatch"_s, true)},
        {u"500 Internal Server Error"_s, u"text/html; charset=utf-8"_s,
         LocalLinks::page(u"Couldn't open Orlatch. Is it installed on this computer?"_s, false)},
    };
    check(pages.contains(reply), "a page of the request's making", reply.body.toUtf8());
    // The id is spelled out again here and must stay the same as the known one. The time has to be
    // plain digits, so a request's "1e9" may not pass through as written.
    static const QRegularExpression appLink(u"^orlatch://open/2025-05-01_140307\\?t=[0-9]+$"_s);
    check(opened.size() <= 1, "one request opened more than once");
    for (const QString& url : opened)
        check(appLink.match(url).hasMatch(), "the app asked to open something else", url.toUtf8());
    const QByteArray response = LocalLinks::response(reply);
    // The first blank line must be the one before the body, so no header can bring its own. For
    // the 9-byte body "forbidden" it starts 13 bytes before the end. The body is measured in UTF-8
    // because the response is bytes.
    check(response.indexOf("\r\n\r\n") == response.size() - reply.body.toUtf8().size() - 4,
          "the response's head does not end where its body starts", response);
}

void Fuzz::seeds(Seeds& out)
{
    const QByteArray head = "\r\nHost: 127.0.0.1:47823\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n\r\n";
    out.add("GET /open?r=" + known.toUtf8() + "&t=125" + head);
    out.add("GET /open?r=" + known.toUtf8() + "&t=1e9 HTTP/1.1" + head);
    out.add("GET /orlatch HTTP/1.1\r\nHost: localhost:47823\r\n\r\n");
    // One second off the known id, so this seed asks for a recording the callback does not know.
    out.add("GET /open?r=2025-05-01_140308&t=3 HTTP/1.1\r\nHost: 127.0.0.1:47823\r\nSec-Fetch-Mode: cors\r\n\r\n");
    for (const QString& text : canaries())
        out.add("GET /open?r=" + QUrl::toPercentEncoding(text) + "&t=" + QUrl::toPercentEncoding(text) + " HTTP/1.1" +
                head);
}
