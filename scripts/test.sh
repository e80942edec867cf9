#!/usr/bin/env bash
# Installs what Orlatch needs, builds it and runs every test; fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd "${ORLATCH_BUILD_DIR:-build}"
# Three tests to a core: most of them wait on sound, timers and other programs, and the
# heavy ones count double (tests/CMakeLists.txt).
ctest --output-on-failure --timeout 600 -j "$((3 * $(nproc)))" "$@"
