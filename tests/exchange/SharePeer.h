/*
 * Turns each HTTP request into a reply from an in-memory map of pages, and keeps the requests for
 * the tests to read. Control goes from HttpPeer into answer(), which asks fault first and only
 * then looks at the method, path and token. A POST files a page under nextId, and later requests
 * find it by the last part of their path. Tests steer this by changing the public members between
 * requests.
 */
#pragma once

// A stand-in share service on 127.0.0.1: create, update, stop and stats of
// pages, each page guarded by its token. A test may answer any request itself.

#include "support/HttpPeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class SharePeer {
public:
    struct Page {
        QString token;
        QJsonObject body;
        qint64 views = 0;
        bool takenDown = false;
    };

    SharePeer()
        : peer_(std::make_unique<HttpPeer>([this](const HttpRequest& r) { return answer(r); }))
    {
    }

    QString base() const { return peer_->base(); }
    const std::vector<HttpRequest>& requests() const { return peer_->requests(); }

    QString nextId = QStringLiteral("p1");
    QString urlScheme = QStringLiteral("https");
    QMap<QString, Page> pages;  // by the path's last component, still percent-encoded
    // Answers instead of the service when it gives a reply.
    std::function<std::optional<HttpReply>(const HttpRequest&)> fault;

    QString urlOf(const QString& id) const { return urlScheme + QStringLiteral("://pages.test/s/") + id; }

private:
    // A reply from fault skips the token check and leaves pages untouched, so a 410 given for a
    // DELETE does not remove the page.
    HttpReply answer(const HttpRequest& request)
    {
        if (fault)
            if (auto reply = fault(request))
                return *reply;
        const QByteArray prefix = "/api/share";
        if (request.method == "POST" && request.path == prefix) {
            const QString token = QStringLiteral("tok-") + nextId;
            // Request paths are compared undecoded, so the key must be encoded too: "../x?y#z" is
            // filed as "..%2Fx%3Fy%23z".
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(nextId));
            // An id used before is overwritten, which puts views back to 0 and takenDown to false.
            pages.insert(encoded, Page{token, QJsonDocument::fromJson(request.body).object()});
            return json(200, {{QStringLiteral("id"), nextId}, {QStringLiteral("url"), urlOf(nextId)}, {QStringLiteral("token"), token}});
        }
        if (!request.path.startsWith(prefix + "/"))
            return HttpReply::text(400, "{}");
        const QString key = QString::fromLatin1(request.path.mid(prefix.size() + 1));
        if (!pages.contains(key))
            return json(404, {{QStringLiteral("error"), QStringLiteral("no such page")}});
        // A reference into the map, so it must not be used once the DELETE branch has removed the
        // key.
        Page& page = pages[key];
        if (request.header("Authorization") != "Bearer " + page.token.toUtf8())
            return json(403, {{QStringLiteral("error"), QStringLiteral("拒绝访问")}});
        if (request.method == "PUT") {
            page.body = QJsonDocument::fromJson(request.body).object();
            return json(200, {{QStringLiteral("views"), page.views}});
        }
        if (request.method == "GET")
            return json(200, {{QStringLiteral("views"), page.views}, {QStringLiteral("takenDown"), page.takenDown}});
        if (request.method == "DELETE") {
            pages.remove(key);
            return HttpReply::text(204, "");
        }
        return HttpReply::text(405, "");
    }

    static HttpReply json(int status, const QJsonObject& o)
    {
        return HttpReply::text(status, QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    // Declared last, so pages and fault exist before it can call answer() and outlive it at the
    // end.
    std::unique_ptr<HttpPeer> peer_;
};
