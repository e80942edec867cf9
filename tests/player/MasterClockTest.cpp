// The master clock's promise to whoever listens to it: once its listener is replaced, the old
// one is neither running nor called again. The player's picture goes away right after it
// replaces the listener, while the sound thread may be moving the clock.
#include "platform/playback/MasterClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(MasterClock, AReplacedListenerIsNotRunningAndNotCalledAgain)
{
    MasterClock clock;
    clock.setLimit(100);
    clock.hold(0, 1);
    std::atomic<bool> quit = false;
    std::atomic<int> calls = 0;
    std::atomic<bool> inside = false;
    std::atomic<bool> removed = false;
    std::atomic<int> afterRemoval = 0;
    const auto work = [&] {
        for (int i = 0; i < 20000 && !quit; ++i)
            calls.load();
    };
    const auto listener = [&] {
        inside = true;
        ++calls;
        if (removed)
            ++afterRemoval;
        work();  // as waking the picture thread does
        inside = false;
    };
    // As the sound thread does: the clock runs from each start's first samples.
    std::thread sound([&] {
        while (!quit) {
            clock.run(0, 1, MasterClock::Steady::now(), 1);
            work();  // the rest of its turn
        }
    });
    int stillRunning = 0;
    for (int round = 0; round < 100; ++round) {
        removed = false;
        const int before = calls;
        clock.onChange(listener);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (calls == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GT(calls, before);
        clock.onChange({});
        removed = true;
        if (inside)
            ++stillRunning;
    }
    quit = true;
    sound.join();
    EXPECT_EQ(stillRunning, 0);
    EXPECT_EQ(afterRemoval, 0);
}

}  // namespace
