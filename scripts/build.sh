#!/usr/bin/env bash
# Configures (once) and builds Orlatch into ./build: the given targets, or everything.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ORLATCH_BUILD_DIR:-build}
# ccache with precompiled headers: the headers' time stamps and defines are checked by the compiler anyway.
# Paths relative to the clone, so that clones in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

if [ ! -f "$build/build.ninja" ]; then
    # Line tables only: backtraces keep their files and lines, and the build takes a fifth less.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
fi
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build "$build" "${targets[@]}"
