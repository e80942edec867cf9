#pragma once

#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <functional>

// Runs operations one at a time, strictly in the order they were handed in, on
// a worker of its own; the awaiting coroutine resumes where it awaited.
class SerialLock {
public:
    static SerialLock& shared();  // the speech-asset lock

    SerialLock();
    QCoro::Task<> run(std::function<void()> operation);

private:
    QThreadPool pool_;
};
