#pragma once

// Child tasks side by side under one parent: results come back in the order the
// children finish; the first failure cancels the others (through the group's
// token, which their model calls take) and is thrown once they have all ended,
// so no child outlives the group's parent. Main thread only.

#include "ai/CancelToken.h"

#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

template <class T>
class TaskGroup {
public:
    using Make = std::function<QCoro::Task<T>(CancelToken)>;

    explicit TaskGroup(const CancelToken& parent = {}) : state_(std::make_shared<State>(parent.child())) {}
    ~TaskGroup() { state_->token.cancel(); }  // a parent that leaves early stops its children
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    const CancelToken& token() const { return state_->token; }
    int running() const { return state_->running; }

    // Starts `make` at once with the group's token; `key` comes back with its result.
    void start(int key, Make make)
    {
        ++state_->running;
        run(state_, key, std::move(make));
    }

    // The next finished child (key, result), or nothing when all have finished.
    // After a failure: waits for every child to end, then throws the first error.
    QCoro::Task<std::optional<std::pair<int, T>>> next()
    {
        const std::shared_ptr<State> s = state_;
        for (;;) {
            if (!s->error && !s->done.empty()) {
                auto result = std::move(s->done.front());
                s->done.pop_front();
                co_return std::optional<std::pair<int, T>>(std::move(result));
            }
            if (s->running == 0) {
                if (s->error)
                    std::rethrow_exception(s->error);
                co_return std::nullopt;
            }
            co_await Wake{s.get()};
        }
    }

    // Cancels every child and waits until all have ended; their errors are dropped.
    QCoro::Task<> cancelAndWait()
    {
        const std::shared_ptr<State> s = state_;
        s->token.cancel();
        while (s->running > 0)
            co_await Wake{s.get()};
        s->done.clear();
    }

private:
    struct State {
        explicit State(CancelToken t) : token(std::move(t)) {}
        CancelToken token;
        int running = 0;
        std::deque<std::pair<int, T>> done;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;

        void wake()
        {
            // The parent resumes on a later turn of the event loop, never inside a child's end.
            if (!waiter)
                return;
            const std::coroutine_handle<> h = std::exchange(waiter, {});
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
    };

    struct Wake {
        State* state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<> run(std::shared_ptr<State> s, int key, Make make)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await make(s->token));
        } catch (...) {
            error = std::current_exception();
        }
        --s->running;
        if (error) {
            if (!s->error)
                s->error = error;  // the first one; the siblings' RequestCancelled follow it
            s->token.cancel();
        } else {
            s->done.emplace_back(key, std::move(*value));
        }
        s->wake();
    }

    std::shared_ptr<State> state_;
};
