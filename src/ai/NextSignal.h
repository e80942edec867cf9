#pragma once

#include <QObject>

#include <coroutine>

// co_await nextSignal(object, &Type::signal): resumes right inside the next
// emission of a signal without arguments and gives true. (QCoro's own signal
// awaiter resumes through a queued call, which goes wrong when a signal fires
// twice before the event loop turns.) When the object is destroyed first, the
// waiter resumes inside its destruction and gets false: it must not touch the
// object any more. A null object gives false at once.
template <class T, class Signal>
class NextSignal {
public:
    NextSignal(T* object, Signal signal) : object_(object), signal_(signal) {}

    bool await_ready() const noexcept { return object_ == nullptr; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        onSignal_ = QObject::connect(
            object_, signal_, object_, [this, waiting] { wake(waiting, true); }, Qt::DirectConnection);
        onDestroyed_ = QObject::connect(
            object_, &QObject::destroyed, object_, [this, waiting] { wake(waiting, false); },
            Qt::DirectConnection);
    }
    bool await_resume() const noexcept { return fired_; }

private:
    void wake(std::coroutine_handle<> waiting, bool fired)
    {
        // Both go first: the waiter may wait again, or destroy the object, before resume() returns.
        QObject::disconnect(onSignal_);
        QObject::disconnect(onDestroyed_);
        fired_ = fired;
        waiting.resume();  // `this` may be gone after this line
    }

    T* object_;
    Signal signal_;
    QMetaObject::Connection onSignal_;
    QMetaObject::Connection onDestroyed_;
    bool fired_ = false;
};

template <class T, class Signal>
NextSignal<T, Signal> nextSignal(T* object, Signal signal)
{
    return NextSignal<T, Signal>(object, signal);
}
