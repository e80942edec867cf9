#include "ai/LLMStream.h"

#include "ai/CancelToken.h"
#include "ai/LLMCall.h"

#include <QCoreApplication>
#include <QPointer>

#include <stdexcept>

#include "ai/NextSignal.h"

LLMStream::LLMStream(QObject* parent) : QObject(parent) {}

LLMStream::~LLMStream()
{
    if (const auto call = call_.lock())
        call->cancel();
}

void LLMStream::cancel()
{
    if (const auto call = call_.lock())
        call->cancel();
    if (!ended_)
        end(std::make_exception_ptr(RequestCancelled()));
}

void LLMStream::push(StreamDelta delta)
{
    buffer_.push_back(std::move(delta));
    wake();
}

void LLMStream::end(std::exception_ptr error)
{
    ended_ = true;
    error_ = error;
    wake();
}

void LLMStream::wake()
{
    // The consumer runs on a later turn of the event loop, never inside the reader.
    // The call is posted to the application, not to the stream: a consumer may
    // delete the stream while it handles received().
    if (wakePending_)
        return;
    wakePending_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [stream = QPointer<LLMStream>(this)] {
            if (!stream)
                return;
            stream->wakePending_ = false;
            emit stream->received();
        },
        Qt::QueuedConnection);
}

std::vector<StreamDelta> LLMStream::take()
{
    std::vector<StreamDelta> out(std::make_move_iterator(buffer_.begin()), std::make_move_iterator(buffer_.end()));
    buffer_.clear();
    return out;
}

bool LLMStream::atEnd() const { return ended_ && buffer_.empty(); }

std::exception_ptr LLMStream::error() const { return error_; }

QCoro::Task<std::optional<StreamDelta>> LLMStream::next()
{
    for (;;) {
        if (!buffer_.empty()) {
            StreamDelta delta = std::move(buffer_.front());
            buffer_.pop_front();
            co_return delta;
        }
        if (ended_) {
            if (error_)
                std::rethrow_exception(error_);
            co_return std::nullopt;
        }
        if (!co_await nextSignal(this, &LLMStream::received))
            throw std::runtime_error("the stream was destroyed while it was read");  // touch nothing of it
    }
}
