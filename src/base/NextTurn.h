#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Many changes announced within one turn of the event loop, one piece of work after
// them: ask() any number of times and the work runs once, on the next turn, in its
// owner's thread; it never runs after its owner is gone. A member of the owner.
class NextTurn {
public:
    NextTurn(QObject& owner, std::function<void()> work) : owner_(owner), work_(std::move(work)) {}
    NextTurn(const NextTurn&) = delete;
    NextTurn& operator=(const NextTurn&) = delete;

    void ask()
    {
        if (std::exchange(asked_, true))
            return;
        QTimer::singleShot(0, &owner_, [this] {
            if (std::exchange(asked_, false))
                work_();
        });
    }
    // The work at once; one asked for runs no more.
    void now()
    {
        asked_ = false;
        work_();
    }
    bool asked() const { return asked_; }

    // Each of the sender's signals asks for the work.
    template <typename Sender, typename... Changes>
    void follow(const Sender* sender, Changes... changes)
    {
        (QObject::connect(sender, changes, &owner_, [this] { ask(); }), ...);
    }

private:
    QObject& owner_;
    std::function<void()> work_;
    bool asked_ = false;
};
