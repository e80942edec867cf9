#pragma once

// Asking running work to stop. QCoro cannot cancel a task from outside, so work
// that can be stopped takes a token: a model call aborts its transfer when its
// token is cancelled, and a job looks at it after each await. Main thread only;
// copies are the same token.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

// What cancelled work throws.
class RequestCancelled : public std::runtime_error {
public:
    RequestCancelled() : std::runtime_error("cancelled") {}
};

class CancelToken {
public:
    CancelToken() : state_(std::make_shared<State>()) {}

    bool isCancelled() const { return state_->cancelled; }
    bool operator==(const CancelToken& other) const { return state_ == other.state_; }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw RequestCancelled();
    }

    // Runs every hook once, in the order they were added; later calls do nothing.
    void cancel() const
    {
        if (state_->cancelled)
            return;
        state_->cancelled = true;
        auto hooks = std::move(state_->hooks);
        state_->hooks.clear();
        for (auto& [id, hook] : hooks)
            hook();
    }

    // `hook` runs when the token is cancelled (at once when it already is).
    int onCancel(std::function<void()> hook) const
    {
        if (state_->cancelled) {
            hook();
            return 0;
        }
        const int id = ++state_->next;
        state_->hooks.emplace(id, std::move(hook));
        return id;
    }
    void forget(int id) const { state_->hooks.erase(id); }

    // A token of its own that is also cancelled with this one.
    CancelToken child() const
    {
        CancelToken c;
        std::weak_ptr<State> weak = c.state_;
        c.state_->parentHook = onCancel([weak] {
            if (const auto s = weak.lock())
                CancelToken(s).cancel();
        });
        c.state_->parent = state_;
        return c;
    }

private:
    struct State {
        bool cancelled = false;
        int next = 0;
        std::map<int, std::function<void()>> hooks;
        std::weak_ptr<State> parent;
        int parentHook = 0;
        ~State()
        {
            if (const auto p = parent.lock())
                p->hooks.erase(parentHook);
        }
    };
    explicit CancelToken(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};
