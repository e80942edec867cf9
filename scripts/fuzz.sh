#!/usr/bin/env bash
# The readers' fuzz harnesses (tests/fuzz): builds them with Clang into ./build-fuzz and runs them.
#   bash scripts/fuzz.sh smoke          each harness on its seeds for a few seconds (the test run's part)
#   bash scripts/fuzz.sh long [runs]    each harness for `runs` inputs (10,000,000), a few at a time
#   bash scripts/fuzz.sh build          only the build
# Fails when a harness fails: a sanitizer's report, a crash, a hang or a failed check; the input
# that did it is kept in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-smoke}
build=${ORLATCH_FUZZ_BUILD_DIR:-build-fuzz}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

if [ ! -f "$build/build.ninja" ]; then
    # -O1: a tenth of -O2's build time with the sanitizers, and most of its speed.
    CXX=clang++-19 cmake -S . -B "$build" -G Ninja -DORLATCH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
fi
cmake --build "$build"
[ "$mode" = build ] && exit 0

export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/bin/llvm-symbolizer-19}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$build/crashes" "$build/logs"

# run <harness> <libFuzzer options>...: its seeds written afresh, then the run; its log in build-fuzz/logs.
run() {
    local harness=$1; shift
    local name seeds corpus
    name=$(basename "$harness")
    seeds="$build/seeds/$name"
    corpus="$build/corpus/$name"
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus"
    ORLATCH_FUZZ_SEEDS="$seeds" "$harness" >/dev/null || { echo "$name: its seeds could not be written" >&2; return 1; }
    if "$harness" -artifact_prefix="$build/crashes/$name-" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
        "$@" "$corpus" "$seeds" >"$build/logs/$name.log" 2>&1; then
        awk -v name="$name" '/^stat::number_of_executed_units:/ { runs = $2 } /^stat::peak_rss_mb:/ { mb = $2 }
            /^Done [0-9]+ runs in/ { seconds = $(NF - 1) }
            END { printf "%s: %d inputs in %d s, none failing, %d MB at most\n", name, runs, seconds, mb }' \
            "$build/logs/$name.log"
    else
        echo "$name: FAILED, see $build/logs/$name.log" >&2
        tail -n 60 "$build/logs/$name.log" >&2
        return 1
    fi
}
export -f run
export build

case $mode in
    smoke) options=(-max_total_time="${ORLATCH_FUZZ_SECONDS:-8}"); jobs=$(nproc) ;;
    long)  options=(-runs="${2:-10000000}"); jobs=${ORLATCH_FUZZ_JOBS:-4} ;;
    *) echo "usage: $0 smoke|long [runs]|build" >&2; exit 2 ;;
esac

start=$SECONDS
status=0
printf '%s\n' "$build"/fuzz/* |
    xargs -P "$jobs" -I{} nice -n "${ORLATCH_FUZZ_NICE:-0}" bash -c 'run "$@"' _ {} "${options[@]}" || status=$?
echo "fuzz $mode: $((SECONDS - start)) s"
exit $status
