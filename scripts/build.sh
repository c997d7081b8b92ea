#!/usr/bin/env bash
# Configures and builds the project into a build folder.
# Usage: scripts/build.sh [build-folder] [extra cmake arguments...]
# WENDALE_TARGET names what to build: by default everything (the tests and the
# benchmarks included); `products` is the program and the filters alone, what
# `cmake --install` installs. WENDALE_JOBS is the number of compilations run at once
# (by default one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
jobs=${WENDALE_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "build.sh: WENDALE_JOBS=$jobs: give a number of jobs, 1 or more" >&2
  exit 2
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" -j"$jobs" ${WENDALE_TARGET:+--target "$WENDALE_TARGET"}
