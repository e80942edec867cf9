#pragma once

#include "ai/ProviderProfile.h"
#include "ai/StreamDelta.h"

#include <QString>

#include <optional>

// Turns the lines of one reply into deltas: server-sent "data:" events in the
// profile's dialect, or, from a service that ignores "stream", the one plain JSON
// body (handed out by finish()). Error objects fail with LLMError::http(0, …).
class StreamParser {
public:
    explicit StreamParser(ProviderProfile::Kind kind) : kind_(kind) {}

    std::optional<StreamDelta> feed(const QString& line);
    // The answer of a reply that was not an event stream, or nothing.
    std::optional<QString> finish() const;
    // The reply so far ended at the model's length limit (finish reason "length",
    // stop reason "max_tokens"): its text is not the whole answer.
    bool cutOff() const;
    // An event stream that stopped before the service said it was done ("[DONE]", a finish
    // reason, "message_stop"): the connection broke off, so its text is not the whole answer.
    bool brokeOff() const { return sawEvent_ && !ended_; }

private:
    ProviderProfile::Kind kind_;
    QString plainBody_;
    bool sawEvent_ = false;
    bool cutOff_ = false;
    bool ended_ = false;
};
