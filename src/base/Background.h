#pragma once

#include "base/BackgroundPool.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Runs slow work on a pool thread and resumes the awaiting coroutine on its
// own thread. What the work throws reaches the caller as it was thrown (Qt's
// futures would wrap it). Users link Qt6::Concurrent and QCoro6::Core.
//
// GCC 12 destroys a capturing lambda written inside a co_await expression
// twice; make the task first, then await it:
//     auto work = inBackground([file] { return parse(file); });
//     auto result = co_await std::move(work);
template <class Work>
auto inBackground(Work work, QThreadPool* pool = backgroundPool())
    -> QCoro::Task<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    struct Outcome {
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> value{};
        std::exception_ptr error;
    };
    // Made before the co_await: GCC 12 may destroy temporaries of a co_await expression twice.
    QFuture<Outcome> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
        Outcome out;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                out.value = true;
            } else {
                out.value.emplace(work());
            }
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome.value);
}

// Lets go of `value` on a pool thread: for large things (mapped files, big tables)
// whose release would hold up the thread that drops them. Only the last holder's
// release does the work, so the caller keeps no other copy.
template <class T>
void releaseInBackground(T value, QThreadPool* pool = backgroundPool())
{
    auto held = std::make_shared<T>(std::move(value));
    pool->start([held = std::move(held)]() mutable { held.reset(); });
}

// Holds a value and lets go of it on a pool thread when it goes (see releaseInBackground).
template <class T>
struct LetGoInBackground {
    explicit LetGoInBackground(T v) : value(std::move(v)) {}
    LetGoInBackground(const LetGoInBackground&) = delete;
    LetGoInBackground& operator=(const LetGoInBackground&) = delete;
    ~LetGoInBackground() { releaseInBackground(std::move(value)); }
    T value;
};
