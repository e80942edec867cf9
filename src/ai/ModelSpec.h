#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// One downloadable model file and where it lives: under the default root, even
// when the recordings library has been moved elsewhere.
struct ModelSpec {
    enum class Kind { chat, embedding };

    Kind kind = Kind::chat;
    QString folderPath;  // relative to the default root
    QString fileName;
    qint64 fileBytes = 0;  // a file of any other size is not installed
    QString sha256;        // 64 lowercase hex digits; empty: read from the hub before a download
    QList<QUrl> sources;   // tried in order
    QString label;         // for log lines

    bool operator==(const ModelSpec&) const = default;

    static const ModelSpec& chat();
    static const ModelSpec& embedding();

    QString folder() const;
    QString modelFile() const;
    QString partialFile() const;  // modelFile() + ".part"
    QString pidFile() const;      // the server's "server.pid"
    QString serverLogName() const;  // "local-ai-server.log" or "search-server.log"

    // A file of exactly fileBytes at modelFile(); the digest is not computed.
    bool isInstalled() const;

    // Whether an answer from `answer` may give the digest of the file at `source`: the
    // same scheme, host and port, and https unless the address is a loopback one.
    static bool vouchesFor(const QUrl& source, const QUrl& answer);
    // The hub's "X-Linked-Etag" as 64 lowercase hex digits, or empty when it is not a SHA-256.
    static QString digestFromEtag(const QByteArray& etag);
    static bool isDigest(const QString& text);

    // The server's arguments for this kind; the key travels in LLAMA_API_KEY.
    QStringList serverArguments(int port) const;
};
