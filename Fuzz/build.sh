#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang into a build folder (default
# build-fuzz at the root) and writes their seed corpus into its seeds/ folder.
# Prints the build folder. Usage: Fuzz/build.sh [build-folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-fuzz"}
cmake -S "$root/Fuzz" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"${WENDALE_FUZZ_BUILD_JOBS:-4}" >&2
rm -rf "$build/seeds"
"$build/make_fuzz_seeds" "$build/seeds"
echo "$build"
