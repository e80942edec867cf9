#pragma once

#include <atomic>
#include <memory>

// A handle on a running job that lets others ask it to stop. Coroutines cannot
// be cancelled from outside, so the job looks at its handle after each await.
class TaskHandle {
public:
    TaskHandle() : cancelled_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() { cancelled_->store(true); }
    bool isCancelled() const { return cancelled_->load(); }

    // Copies are the same handle.
    bool operator==(const TaskHandle& other) const { return cancelled_ == other.cancelled_; }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};
