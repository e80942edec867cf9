#pragma once

#include "ai/StreamDelta.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

class LLMCall;

// The reply of one model call as it arrives: deltas in order, then either the
// normal end or one error. Deltas wait in an unbounded buffer, so the reader never
// waits for the consumer. Deleting the stream cancels the call and its transfer.
class LLMStream : public QObject {
    Q_OBJECT

public:
    ~LLMStream() override;

    // The next delta, or nothing at the normal end; throws the error that ended the call.
    QCoro::Task<std::optional<StreamDelta>> next();

    // For consumers driven by received(): every delta buffered so far.
    std::vector<StreamDelta> take();
    bool atEnd() const;               // ended, normally or not
    std::exception_ptr error() const;  // what ended it, when it failed
    // The reply stopped at the model's length limit: what arrived is not the whole answer.
    bool cutOff() const { return cutOff_; }
    // Ends the call and its transfer now; a reader gets RequestCancelled.
    void cancel();

signals:
    // New deltas are waiting, or the call has ended.
    void received();

private:
    friend class LLMClient;
    friend class LLMCall;
    explicit LLMStream(QObject* parent);

    void push(StreamDelta delta);
    void end(std::exception_ptr error);
    void wake();

    std::weak_ptr<LLMCall> call_;
    std::deque<StreamDelta> buffer_;
    bool ended_ = false;
    std::exception_ptr error_;
    bool wakePending_ = false;
    bool cutOff_ = false;
};
