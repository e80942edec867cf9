#include "recording/SampleFIFO.h"

#include "support/CountedAllocations.h"

#include "support/Testing.h"

#include <atomic>
#include <numeric>
#include <thread>

TEST(SampleFIFOTest, DrainingTradesBuffersWithoutAllocating)
{
    SampleFIFO fifo;
    std::vector<float> run(4'800);
    std::iota(run.begin(), run.end(), 0.0f);
    std::vector<float> into;
    fifo.append(run.data(), run.size());
    fifo.drain(into);  // the first drain gives `into` its room
    ASSERT_EQ(into, run);

    allocationCounting = true;
    allocationCount = 0;
    for (int step = 0; step < 50; ++step) {
        fifo.append(run.data(), run.size());
        fifo.append(run.data(), 10);
        fifo.drain(into);
        if (into.size() != run.size() + 10 || into[run.size()] != 0.0f || into[run.size() - 1] != run.back())
            break;
    }
    allocationCounting = false;
    EXPECT_EQ(allocationCount, 0);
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
