#pragma once

#include <mutex>
#include <vector>

// Mixed capture samples on their way from the capture thread to the recorder.
// The lock is held only to append or to swap the filled storage for an empty
// one: nothing is allocated or copied under it.
class SampleFIFO {
public:
    SampleFIFO() { storage_.reserve(capacity); }

    static constexpr size_t capacity = 96'000;  // 2 s at 48 kHz: the recorder drains every 0.1 s

    void append(const float* samples, size_t count)
    {
        std::lock_guard lock(lock_);
        storage_.insert(storage_.end(), samples, samples + count);
    }
    // Everything appended so far, in order, into `into` (its earlier content
    // goes). The two buffers trade places, so a drainer that keeps `into`
    // allocates nothing once both have their room.
    void drain(std::vector<float>& into)
    {
        into.clear();
        if (into.capacity() < capacity)
            into.reserve(capacity);  // before the lock: the capture thread never waits on the allocator
        std::lock_guard lock(lock_);
        storage_.swap(into);
    }
    std::vector<float> drain()
    {
        std::vector<float> out;
        drain(out);
        return out;
    }

private:
    std::mutex lock_;
    std::vector<float> storage_;
};
