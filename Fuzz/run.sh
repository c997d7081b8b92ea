#!/usr/bin/env bash
# A fuzzing session: runs one target for the given number of seconds, starting
# from the seeds, the kept regression inputs and what earlier sessions found
# (kept in <build>/corpus/<target>). A finding is written to
# <build>/findings/<target>/; once fixed, copy it to Fuzz/regressions/<target>/.
# Further arguments go to libFuzzer (for example -fork=2 to keep going after a finding).
# Inputs may be as long as the largest seeds (the XMP packets that the reader takes apart
# are over 128 KB), and a little longer.
# The build folder (WENDALE_FUZZ_BUILD, by default build-fuzz at the root) is configured
# with clang and libFuzzer; the target and its seeds are built first.
# Usage: Fuzz/run.sh <tiff|png|jpeg|exif|camera_exif> <seconds> [libFuzzer arguments...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 <tiff|png|jpeg|exif|camera_exif> <seconds> [libFuzzer arguments...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
build=${WENDALE_FUZZ_BUILD:-$(dirname "$here")/build-fuzz}
cmake -S "$(dirname "$here")" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DWENDALE_FUZZ=ON -DWENDALE_SANITIZE=ON -DWENDALE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${WENDALE_JOBS:-$(nproc)}" --target "fuzz_$target" fuzz_seeds >&2
mkdir -p "$build/corpus/$target" "$build/findings/$target" "$here/regressions/$target"
# Handing freed memory back to the system costs more than a run, and on a busy machine
# one such call can stall long enough to pass for a hang: the sessions keep it.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
inputs=("$build/corpus/$target" "$build/Fuzz/seeds/$target" "$here/regressions/$target")
exec nice "$build/Fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=262144 \
  -purge_allocator_interval=-1 -print_final_stats=1 \
  -artifact_prefix="$build/findings/$target/" "$@" "${inputs[@]}"
