#pragma once

// Counts the allocations of the thread that sets `allocationCounting`, by replacing the global
// operator new: include it in one source file of a test program only.

#include <cstdlib>
#include <new>

inline thread_local bool allocationCounting = false;
inline thread_local long allocationCount = 0;

void* operator new(std::size_t size)
{
    if (allocationCounting)
        ++allocationCount;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
