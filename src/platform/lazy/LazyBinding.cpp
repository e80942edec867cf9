#include "platform/lazy/LazyBinding.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" __attribute__((visibility("hidden"))) void* orlatch_lazy_bind(LazyLibrary* library, std::size_t index)
{
    // Two threads may reach a library's first call at once: one loads it.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (!library->handle) {
        library->handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) {
            std::fprintf(stderr, "Orlatch cannot load %s: %s\n", library->soname, ::dlerror());
            std::abort();
        }
    }
    void* function = ::dlsym(library->handle, library->names[index]);
    if (!function) {
        std::fprintf(stderr, "Orlatch finds no %s in %s\n", library->names[index], library->soname);
        std::abort();
    }
    __atomic_store_n(&library->slots[index], function, __ATOMIC_RELEASE);
    return function;
}
