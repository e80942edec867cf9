#pragma once

#include "ai/CancelToken.h"
#include "ai/LocalAIPlan.h"
#include "ai/ProviderProfile.h"
#include "base/Json.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class LLMStream;
class OnDeviceRuntime;
class QObject;

// How long a streamed reply may keep the user waiting. The defaults are the
// product's; tests shorten them. Measured on the steady clock.
struct StallLimits {
    std::chrono::milliseconds firstReply{180'000};
    std::chrono::milliseconds localFirstReply{  // the app's own model
        std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(LocalAIPlan::firstReplySeconds))};
    std::chrono::milliseconds between{90'000};
    std::chrono::milliseconds tick{1'000};  // how often the watch looks
};

// One provider profile with its API key: builds chat requests in the profile's
// dialect and streams the replies. An immutable value, copied freely.
class LLMClient {
public:
    LLMClient(ProviderProfile profile, QString apiKey);

    const ProviderProfile& profile() const { return profile_; }
    const QString& apiKey() const { return apiKey_; }

    StallLimits limits;

    struct Request {
        QNetworkRequest request;
        QByteArray body;
    };
    // One chat turn as an HTTP request. `thinking` on, off, or absent (no
    // reasoning settings). Throws LLMError::notConfigured or Json::EncodingError.
    Request request(const QString& system, const QString& user, std::optional<bool> thinking,
                    qint64 maxTokens) const;

    static Json::Object reasoningOptions(ProviderProfile::Kind kind, const QString& model,
                                         std::optional<bool> thinking);
    // The error text an error object in a reply carries, or nothing.
    static std::optional<QString> errorText(const QJsonObject& object);
    // How many calls a job may run side by side with this client.
    int parallelCalls() const;

    // Starts the call at once; the reply arrives delta by delta through the
    // returned stream. Deleting the stream cancels the call.
    LLMStream* stream(const QString& system, const QString& user, std::optional<bool> thinking,
                      QObject* parent = nullptr) const;
    // The whole answer of one call (reasoning dropped, a restart starting over);
    // throws what ended the stream, and LLMError::empty for an answer of blanks only.
    QCoro::Task<QString> complete(QString system, QString user, std::optional<bool> thinking) const;
    // The same, ended early when `cancel` is cancelled: the transfer is aborted and
    // RequestCancelled thrown.
    QCoro::Task<QString> complete(QString system, QString user, std::optional<bool> thinking,
                                  CancelToken cancel) const;
    // The whole answer as complete gives it, and whether it stopped at the model's
    // length limit (then it is not the answer the model meant to give).
    struct Reply {
        QString text;
        bool cutOff = false;
    };
    QCoro::Task<Reply> reply(QString system, QString user, std::optional<bool> thinking, CancelToken cancel) const;

    // The server the built-in local profile is reached through; set once at start-up.
    static OnDeviceRuntime* localRuntime();
    static void setLocalRuntime(OnDeviceRuntime* runtime);

    // The same client aimed at another address with another key (the local server's).
    LLMClient aimedAt(const QString& baseURL, const QString& key) const;

    static constexpr qint64 replyTokens = 8192;

private:
    ProviderProfile profile_;
    QString apiKey_;
};
