#!/usr/bin/env bash
# Installs what the project needs, builds everything into the build folder (after
# scripts/run.sh only the tests and the benchmarks are left to build) and runs every
# test.
# Usage: scripts/test.sh [extra cmake arguments...], for example -DWENDALE_WERROR=ON
# as CI passes it (in a build folder made without it, every file is compiled again).
# WENDALE_JOBS sets the number of compilations and tests run at once (by default one
# per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" "$@"
cd "$root/build"
ctest --output-on-failure -j"${WENDALE_JOBS:-$(nproc)}"
