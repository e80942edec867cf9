#!/usr/bin/env bash
# Installs what Orlatch needs, builds it and runs every test; fails when any test fails.
# Arguments go to CTest and run only the tests they pick.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
status=0
# Three tests to a core: most of them wait on sound, timers and other programs, and the
# heavy ones count double (tests/CMakeLists.txt).
(cd "${ORLATCH_BUILD_DIR:-build}" && ctest --output-on-failure --timeout 600 -j "$((3 * $(nproc)))" "$@") || status=$?
# Then every reader's fuzz harness, a few seconds on its seeds (its own Clang build).
if [ $# -eq 0 ]; then
    bash scripts/fuzz.sh smoke || status=$?
fi
exit $status
