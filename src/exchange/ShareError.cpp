#include "exchange/ShareError.h"

#include <QCoreApplication>

ShareError::ShareError(Kind kind, QString message, QNetworkReply::NetworkError code)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(std::move(message)), code_(code)
{
}

bool ShareError::unreachable() const
{
    if (kind_ != Kind::network)
        return false;
    switch (code_) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // the transfer timeout ends a request this way
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

QString ShareError::goneText()
{
    return QCoreApplication::translate("ShareError", "这个链接已经不在了。");
}
