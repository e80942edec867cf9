#pragma once

#include <cstddef>

// One library whose functions the program calls through stand-ins (cmake/LazyLibraries.cmake):
// its soname, its functions' names and, in the same order, the slots the stand-ins jump through.
struct LazyLibrary {
    const char* soname;
    const char* const* names;
    void** slots;
    std::size_t count;
    void* handle;  // none until the first call
};

// The binder's one call, from a stand-in's first use: loads the library when it is not yet,
// looks the function up, puts it into its slot and gives it back. A library or function that
// is not there ends the program with its name: the install script installs every one.
extern "C" void* orlatch_lazy_bind(LazyLibrary* library, std::size_t index);
