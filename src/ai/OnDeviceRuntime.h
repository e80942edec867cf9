#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// Where a local model server answers, and the key it wants as a bearer token.
struct LocalPlace {
    QString baseURL;  // "http://127.0.0.1:<port>/v1"
    QString key;
    bool operator==(const LocalPlace&) const = default;
};

// acquire() ends with this when its caller gave up while it waited; nothing was counted.
struct AcquireCancelled {};

// How the model client reaches a local model server without knowing its type.
// Every successful acquire() is followed by exactly one release(); a failed
// acquire() counted nothing and is not released.
class OnDeviceRuntime {
public:
    virtual ~OnDeviceRuntime() = default;

    // Suspends until the server runs and has counted one more request.
    // `pastHold` is called once any hold (a recording in progress) has been
    // waited out, so that callers can keep that wait out of their own limits.
    // `cancelled` is asked after each step of the wait; once it says true the
    // call throws AcquireCancelled, counted nothing and starts no server of its own.
    virtual QCoro::Task<LocalPlace> acquire(std::function<void()> pastHold = {},
                                            std::function<bool()> cancelled = {}) = 0;
    virtual void release() = 0;
};
