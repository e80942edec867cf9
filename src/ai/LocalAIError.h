#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// Failures of the local models: their download and their server.
class LocalAIError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(LocalAIError)

public:
    enum class Kind {
        http,                // the download server answered with `code`
        serverFailed,        // the server did not start; `detail` says why
        serverMissing,       // no llama-server next to the app or on PATH
        badChecksum,
        noSource,
        noDigest,            // the publisher's SHA-256 of the file could not be had
        notInstalled,        // the chat model
        searchNotInstalled,  // the embedding model
    };

    static LocalAIError http(int code);
    static LocalAIError serverFailed(const QString& detail);
    static LocalAIError of(Kind kind);

    Kind kind() const { return kind_; }
    int code() const { return code_; }
    const QString& detail() const { return detail_; }
    QString userText() const;

private:
    LocalAIError(Kind kind, int code, QString detail);

    Kind kind_;
    int code_ = 0;
    QString detail_;
};
