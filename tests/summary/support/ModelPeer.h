#pragma once

// A language-model service on 127.0.0.1 for the summary and proofreading tests:
// it speaks both dialects (chat completions and messages), streams scripted
// answers in pieces, and counts the requests in flight.

#include "ai/ProviderProfile.h"
#include "support/HttpPeer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct ModelExchange {
    ProviderProfile::Kind dialect = ProviderProfile::Kind::openAICompatible;
    QString system;
    QString user;
    bool thinking = false;  // the request asked for reasoning
    int inFlightBefore = 0; // requests already in flight when this one arrived
};

struct ModelAnswer {
    QString text;               // streamed in pieces of 24 characters
    QStringList reasoning;      // streamed before the text, one event a piece
    bool cutOff = false;        // ends at the length limit
    int status = 200;           // anything else: an error reply with `text` as its message
    int delayMs = -1;           // before the answer starts; the peer's own delay when negative
    static ModelAnswer of(const QString& t) { return {t, {}, false, 200, -1}; }
};

class ModelPeer {
public:
    using Script = std::function<ModelAnswer(const ModelExchange&)>;

    // Each answer starts `delayMs` after its request arrived, so that side-by-side
    // requests are all in flight together.
    explicit ModelPeer(Script script, int delayMs = 40);

    QString base() const { return peer_->base(); }
    // A profile aimed at this peer in the given dialect (no API key needed on 127.0.0.1).
    ProviderProfile profile(ProviderProfile::Kind dialect, const QString& name = QStringLiteral("测试模型")) const;

    const std::vector<ModelExchange>& exchanges() const { return exchanges_; }
    int maxInFlight() const { return *maxInFlight_; }
    int inFlight() const { return *inFlight_; }
    int openConnections() const { return peer_->openConnections(); }
    void setScript(Script script) { script_ = std::move(script); }
    // From now on the pieces of an answer come this far apart (0: all at once), as a
    // slow service writes them.
    void setPieceDelay(int ms) { pieceDelayMs_ = ms; }
    // From now on the last piece of an answer waits until this holds (none: it does not wait), so
    // a test sees the answer still being written for as long as it needs to.
    void holdLastPieceUntil(std::function<bool()> until) { lastPieceWhen_ = std::move(until); }
    // From now on a request must carry this key (a bearer token; "x-api-key" for messages),
    // else it gets the service's 401 with a message that repeats the key it got.
    void requireKey(const QString& key) { requiredKey_ = key; }
    // The key each request carried, in order (empty for none).
    const QStringList& keysSeen() const { return keysSeen_; }

private:
    HttpReply answer(const HttpRequest& request);

    Script script_;
    int delayMs_;
    int pieceDelayMs_ = 0;
    std::function<bool()> lastPieceWhen_;
    std::vector<ModelExchange> exchanges_;
    std::optional<QString> requiredKey_;
    QStringList keysSeen_;
    std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
    std::shared_ptr<int> maxInFlight_ = std::make_shared<int>(0);
    std::unique_ptr<HttpPeer> peer_;
};
