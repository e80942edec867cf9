#include "recording/SampleFIFO.h"

#include "support/Testing.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <numeric>
#include <thread>

// Counts allocations made by the thread that sets `counting`.
namespace {
thread_local bool counting = false;
thread_local size_t allocations = 0;
}  // namespace

void* operator new(size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

TEST(SampleFIFOTest, DrainingTradesBuffersWithoutAllocating)
{
    SampleFIFO fifo;
    std::vector<float> run(4'800);
    std::iota(run.begin(), run.end(), 0.0f);
    std::vector<float> into;
    fifo.append(run.data(), run.size());
    fifo.drain(into);  // the first drain gives `into` its room
    ASSERT_EQ(into, run);

    counting = true;
    allocations = 0;
    for (int step = 0; step < 50; ++step) {
        fifo.append(run.data(), run.size());
        fifo.append(run.data(), 10);
        fifo.drain(into);
        if (into.size() != run.size() + 10 || into[run.size()] != 0.0f || into[run.size() - 1] != run.back())
            break;
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(into.size(), run.size() + 10);
    EXPECT_GE(into.capacity(), SampleFIFO::capacity);
    fifo.drain(into);
    EXPECT_TRUE(into.empty());
}

TEST(SampleFIFOTest, KeepsTheOrderAcrossThreads)
{
    SampleFIFO fifo;
    constexpr int runs = 2'000;
    std::thread capture([&] {
        for (int i = 0; i < runs; ++i) {
            const float run[4] = {float(4 * i), float(4 * i + 1), float(4 * i + 2), float(4 * i + 3)};
            fifo.append(run, 4);
        }
    });
    std::vector<float> all;
    std::vector<float> into;
    while (all.size() < size_t(4 * runs)) {
        fifo.drain(into);
        all.insert(all.end(), into.begin(), into.end());
    }
    capture.join();
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], float(i));
    EXPECT_TRUE(fifo.drain().empty());
}
