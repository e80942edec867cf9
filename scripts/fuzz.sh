#!/usr/bin/env bash
# The readers' fuzz harnesses (tests/fuzz): builds them with Clang into ./build-fuzz and runs them.
#   bash scripts/fuzz.sh smoke [harness...]        each on its seeds for 3 s (ORLATCH_FUZZ_SECONDS), all cores
#   bash scripts/fuzz.sh long [runs] [harness...]  each for `runs` inputs (10,000,000), split over
#                                                   ORLATCH_FUZZ_JOBS processes (4), one harness after another
#   bash scripts/fuzz.sh build                     the smoke run's build only
# Fails when a harness fails: a sanitizer's report, a crash, a hang or a failed check. The input
# that did it is kept in build-fuzz/crashes/ (build-fuzz-long/ for long runs), the logs in logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-smoke}
[ $# -gt 0 ] && shift
# The smoke run's build unoptimised: half the build time of -O1, and it runs only a fifth slower,
# as the sanitizers' run time, Qt and the system take most of it. The long runs' is -O1.
if [ "$mode" = long ]; then
    build=${ORLATCH_FUZZ_BUILD_DIR:-build-fuzz-long}
    optimise=-O1
else
    build=${ORLATCH_FUZZ_BUILD_DIR:-build-fuzz}
    optimise=-O0
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

if [ ! -f "$build/build.ninja" ]; then
    CXX=clang++-19 cmake -S . -B "$build" -G Ninja -DORLATCH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimise -g1"
fi
cmake --build "$build"
[ "$mode" = build ] && exit 0

runs=10000000
if [ "$mode" = long ] && [[ ${1:-} =~ ^[0-9]+$ ]]; then
    runs=$1
    shift
fi
harnesses=()
for name in "${@:-}"; do
    [ -n "$name" ] && harnesses+=("$build/fuzz/$name")
done
[ ${#harnesses[@]} -eq 0 ] && harnesses=("$build"/fuzz/*)

export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/bin/llvm-symbolizer-19}
# A quarter of the usual quarantine of freed memory (64 MB, not 256): several processes run at
# once beside other work.
asan=abort_on_error=1:detect_leaks=1:quarantine_size_mb=64
# Long runs keep two frames of each allocation's stack, not thirty: recording those stacks took half
# of a process's time (perf, word-lists). A failing input is kept; run again, it gives the whole stacks.
[ "$mode" = long ] && asan=$asan:malloc_context_size=2
export ASAN_OPTIONS=${ASAN_OPTIONS:-$asan}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$build/crashes" "$build/logs"

# seeds <harness>: its seeds, written afresh by the harness itself.
seeds() {
    local name
    name=$(basename "$1")
    rm -rf "$build/seeds/$name"
    mkdir -p "$build/seeds/$name"
    ORLATCH_FUZZ_SEEDS="$build/seeds/$name" "$1" >/dev/null
}

# fuzz <harness> <corpus> <log> <libFuzzer options>...: one process over a corpus and the seeds.
fuzz() {
    local harness=$1 corpus=$2 log=$3 name
    shift 3
    name=$(basename "$harness")
    mkdir -p "$corpus"
    "$harness" -artifact_prefix="$build/crashes/$name-" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
        "$@" "$corpus" "$build/seeds/$name" >"$log" 2>&1
}

# summary <name> <log>...: the inputs run, the longest time and the most memory over the logs.
summary() {
    local name=$1
    shift
    awk -v name="$name" '/^stat::number_of_executed_units:/ { runs += $2 }
        /^stat::peak_rss_mb:/ { if ($2 > mb) mb = $2 } /^Done [0-9]+ runs in/ { if ($(NF - 1) > s) s = $(NF - 1) }
        END { printf "%s: %d inputs in %d s, none failing, %d MB at most\n", name, runs, s, mb }' "$@"
}

failed() {
    echo "$1: FAILED, see $2" >&2
    grep -v '^#[0-9]\|^INFO:\|^\[' "$2" | tail -n 60 >&2
}

export -f seeds fuzz summary failed
export build

start=$SECONDS
status=0
case $mode in
smoke)
    # smoke <harness>: its seeds, then a few seconds of fuzzing from them alone.
    smoke() {
        local name log
        name=$(basename "$1")
        log="$build/logs/$name.log"
        seeds "$1" || { echo "$name: its seeds could not be written" >&2; return 1; }
        rm -rf "$build/smoke/$name"
        if fuzz "$1" "$build/smoke/$name" "$log" -max_total_time="${ORLATCH_FUZZ_SECONDS:-3}"; then
            summary "$name" "$log"
        else
            failed "$name" "$log"
            return 1
        fi
    }
    export -f smoke
    printf '%s\n' "${harnesses[@]}" | xargs -P "$(nproc)" -I{} bash -c 'smoke "$1"' _ {} || status=$?
    ;;
long)
    jobs=${ORLATCH_FUZZ_JOBS:-4}
    # The cores this script may use (a caller's taskset), each process on one of them.
    cores=()
    IFS=, read -ra ranges <<<"$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)"
    for range in "${ranges[@]}"; do
        for ((c = ${range%-*}; c <= ${range#*-}; c++)); do
            cores+=("$c")
        done
    done
    for harness in "${harnesses[@]}"; do
        name=$(basename "$harness")
        seeds "$harness"
        began=$SECONDS
        pids=()
        logs=()
        for ((j = 0; j < jobs; j++)); do
            logs+=("$build/logs/$name-long-$j.log")
            # Each on a core of its own, from the last down: the decoders then make no threads of
            # their own, and an input runs the same way each time.
            taskset -c "${cores[${#cores[@]} - 1 - j % ${#cores[@]}]}" nice -n "${ORLATCH_FUZZ_NICE:-10}" \
                bash -c 'fuzz "$@"' _ "$harness" "$build/corpus/$name" "${logs[j]}" \
                -runs=$(((runs + jobs - 1) / jobs)) &
            pids+=($!)
        done
        ok=1
        for ((j = 0; j < jobs; j++)); do
            wait "${pids[j]}" || { ok=0; failed "$name" "${logs[j]}"; }
        done
        if [ $ok = 1 ]; then
            echo "$(summary "$name" "${logs[@]}"), $((SECONDS - began)) s wall, $jobs processes" |
                tee -a "$build/logs/long-runs.txt"
        else
            status=1
        fi
    done
    ;;
*)
    echo "usage: $0 smoke [harness...] | long [runs] [harness...] | build" >&2
    exit 2
    ;;
esac
echo "fuzz $mode: $((SECONDS - start)) s"
exit $status
