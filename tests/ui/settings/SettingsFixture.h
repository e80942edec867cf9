#pragma once

// The settings pages over real owners in a private home: the settings store,
// provider profiles with a key file, the two local models downloading from a
// file server on 127.0.0.1, and the AI tools link.

#include "ai/KeyFile.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ProviderStore.h"
#include "aitools/AIConnect.h"
#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "exchange/ExchangeJobs.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "speech/LiveTranscriber.h"
#include "support/Await.h"
#include "support/HttpPeer.h"
#include "support/TempHome.h"
#include "ui/settings/SettingsServices.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/Testing.h"

#include <functional>
#include <memory>

namespace settingstest {

inline bool waitFor(const std::function<bool()>& condition, int ms = 20'000)
{
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // what went with deleteLater()
        return condition();
    }, std::chrono::milliseconds(ms));
}

// A server on 127.0.0.1 that answers every connection in plain text at once, so a
// client expecting TLS there fails its handshake.
class PlainTextServer {
public:
    PlainTextServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:") + QString::number(server_.serverPort()); }

private:
    QTcpServer server_;
};

// Serves one model file, resuming from "Range: bytes=N-", in pieces `pieceDelayMs` apart.
struct ModelFiles {
    QByteArray content;
    int pieceDelayMs = 0;
    bool corrupt = false;  // serves other bytes than the digest promises

    HttpReply operator()(const HttpRequest& request) const
    {
        if (request.method == "HEAD")
            return HttpReply::text(404, {});
        const QByteArray range = request.header("range");
        const qint64 from = range.isEmpty() ? 0 : range.mid(6, range.size() - 7).toLongLong();
        HttpReply reply;
        reply.headers = {{"Content-Type", "application/octet-stream"}};
        if (from > 0) {
            reply.status = 206;
            reply.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                       QByteArray::number(content.size() - 1) + '/' +
                                                       QByteArray::number(content.size())});
        }
        QByteArray body = content.mid(from);
        if (corrupt && !body.isEmpty())
            body[body.size() - 1] = char(body[body.size() - 1] ^ 0x5a);
        reply.headers.append({"Content-Length", QByteArray::number(body.size())});
        for (qsizetype i = 0; i < body.size(); i += 65536)
            reply.chunks.push_back({pieceDelayMs, body.mid(i, 65536)});
        return reply;
    }
};

inline QByteArray randomBytes(qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

class SettingsFixture : public ::testing::Test {
protected:
    // Set by a suite before its tests: the grabber the model's hot keys take (none:
    // the session's display), and whether recordings are copied to the notes folder.
    static inline HotKeyGrabber* hotKeyGrabber = nullptr;
    static inline bool notesCopies = false;

    void SetUp() override { L10n::useInterfaceLanguage(false); }

    ModelSpec spec(ModelSpec base, const QString& folder) const
    {
        base.folderPath = folder;
        base.fileBytes = files.content.size();
        base.sha256 = QString::fromLatin1(QCryptographicHash::hash(files.content, QCryptographicHash::Sha256).toHex());
        base.sources = {QUrl(filePeer.base() + QStringLiteral("/models/") + folder.section(u'/', -1) + QStringLiteral(".gguf"))};
        return base;
    }

    SettingsServices services()
    {
        SettingsServices s;
        s.settings = &settings;
        s.providers = &store;
        s.chatModel = &chat;
        s.searchModel = &search;
        s.tools = &tools;
        s.model = &model;
        s.speech = &LiveTranscriber::engine();
        s.testLimits.firstReply = std::chrono::milliseconds(400);
        s.testLimits.between = std::chrono::milliseconds(400);
        s.testLimits.tick = std::chrono::milliseconds(50);
        s.physicalMemory = [this] { return memory; };
        s.localServerFound = [this] { return serverFound; };
        s.openUrl = [this](const QUrl& url) { opened.append(url); };
        s.copyText = [this](const QString& text) { copiedTexts.append(text); };
        s.openMail = [this](const QUrl& url) {
            mails.append(url);
            return mailTaken;
        };
        s.relaunch = [this] { ++relaunches; };
        return s;
    }

    AppServices appServices()
    {
        AppServices s;
        s.providers = &store;
        s.keys = &keys;
        s.hotKeys = hotKeyGrabber;
        if (notesCopies)
            s.exchange = std::make_shared<ExchangeJobs>();
        return s;
    }

    static ProviderProfile profile(const QString& name, const QString& model = QStringLiteral("m-1"))
    {
        ProviderProfile p = ProviderProfile::custom();
        p.name = name;
        p.baseURL = QStringLiteral("https://api.example.test/v1");
        p.model = model;
        return p;
    }

    TempHome home;
    Settings& settings = Settings::standard();  // the home's own
    KeyFile keys{home.path(QStringLiteral("library/keys.json"))};
    ProviderStore store{settings, keys};
    ModelFiles files{randomBytes(2'000'000)};
    HttpPeer filePeer{[this](const HttpRequest& r) { return files(r); }};
    ModelSpec chatSpec = spec(ModelSpec::chat(), QStringLiteral("Models/LLM-test"));
    ModelSpec searchSpec = spec(ModelSpec::embedding(), QStringLiteral("Models/Embedding-test"));
    LocalAIServer chatServer{chatSpec};
    LocalAIServer searchServer{searchSpec};
    LocalAIModel chat{chatSpec, store, chatServer};
    LocalAIModel search{searchSpec, store, searchServer};
    AIConnect tools;
    SessionStore library;
    AppModel model{library, appServices()};
    qint64 memory = 16'000'000'000;
    bool serverFound = true;
    QList<QUrl> opened;
    QStringList copiedTexts;
    QList<QUrl> mails;
    bool mailTaken = true;
    int relaunches = 0;
};

}  // namespace settingstest
