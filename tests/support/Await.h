#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Waiting in tests: the event loop runs until the condition holds or the
// deadline passes. Nothing sleeps for a fixed time.

// True when `condition` came true in time. The loop sleeps until an event comes;
// a short timer wakes it for conditions no event of this thread announces (another
// thread's state, a file, a process). processEvents with a time limit never waits,
// so looping on it would keep a core busy the whole wait, and on a small machine
// that core is the one the app and servers under test need. Each wake also runs a
// pass that does not wait: with the waiting pass alone, a background task's finish
// was now and then never delivered on a loaded machine.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(limit);
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
    return true;
}

class TimedOut : public std::runtime_error {
public:
    TimedOut() : std::runtime_error("the task did not finish in time") {}
};

// Runs a task to its end and gives its result or throws its error (TimedOut past the limit).
template <class T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    struct Outcome {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            out->value.emplace(co_await std::move(t));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    };
    runner(std::move(task), outcome);
    if (!waitUntil([&] { return outcome->done; }, limit))
        throw TimedOut();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

inline void await(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    await(wrapped(std::move(task)), limit);
}
