#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// A failure of a request to the share service.
class ShareError : public std::runtime_error {
public:
    enum class Kind {
        server,      // the service refused; the message is its own
        gone,        // 410: the page is gone for good
        missing,     // 404: not there now, which may pass; the record is kept
        badAddress,  // the base address is not https (nor http on 127.0.0.1)
        network,     // no HTTP reply at all
        badReply,    // a 2xx reply whose body is not the expected record
    };

    ShareError(Kind kind, QString message, QNetworkReply::NetworkError code = QNetworkReply::NoError);

    Kind kind() const { return kind_; }
    QNetworkReply::NetworkError code() const { return code_; }
    // The text the user sees.
    const QString& description() const { return message_; }
    // True for the codes that mean the service could not be reached.
    bool unreachable() const;

    static QString goneText();

private:
    Kind kind_;
    QString message_;
    QNetworkReply::NetworkError code_;
};
