#pragma once

// What the benchmarks share: the process's CPU time, shares of one core
// measured one way every time, and noise to stand in for sound.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

// Every thread of this process, user and system time.
inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The machine's load over the last minute (/proc/loadavg), to write beside a figure.
inline double loadAverage()
{
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

// A share of one core, measured the same way for every such figure: this
// process's CPU time over a fixed stretch of wall time, repeated; the median
// is the figure, the lowest and highest show the spread.
struct CoreShares {
    static constexpr int repetitions = 5;
    std::vector<double> percents;
    std::vector<double> loads;

    void add(double cpuSeconds, double wallSeconds)
    {
        percents.push_back(cpuSeconds / wallSeconds * 100);
        loads.push_back(loadAverage());
    }
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    template <typename Counters>
    void report(Counters& counters) const
    {
        if (percents.empty())
            return;
        counters["percent_of_one_core"] = median(percents);
        counters["lowest_percent"] = *std::min_element(percents.begin(), percents.end());
        counters["highest_percent"] = *std::max_element(percents.begin(), percents.end());
        counters["repetitions"] = double(percents.size());
        counters["load_average"] = median(loads);
    }
};

// Gaussian samples around silence, the same for the same seed.
inline std::vector<float> noise(size_t frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0, 0.1f);
    std::vector<float> v(frames);
    for (float& x : v)
        x = gauss(random);
    return v;
}
