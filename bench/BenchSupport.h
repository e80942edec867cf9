#pragma once

// What the benchmarks share: the process's CPU time, and noise to stand in for sound.

#include <cstddef>
#include <ctime>
#include <random>
#include <vector>

inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
