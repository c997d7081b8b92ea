#!/usr/bin/env bash
# Runs every seed and every kept regression input once through each fuzz target,
# under AddressSanitizer and UndefinedBehaviorSanitizer; fails on the first finding.
# Usage: Fuzz/replay.sh [build-folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(bash "$here/build.sh" "$@")
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in tiff png jpeg exif; do
  inputs=()
  for folder in "$build/seeds/$target" "$here/regressions/$target"; do
    [ -d "$folder" ] && while IFS= read -r -d '' file; do inputs+=("$file"); done \
      < <(find "$folder" -type f -print0 | sort -z)
  done
  if ! "$build/fuzz_$target" -rss_limit_mb=2048 -timeout=30 "${inputs[@]}" >"$build/replay-$target.log" 2>&1; then
    tail -n 60 "$build/replay-$target.log" >&2
    echo "fuzz_$target: a replayed input fails (log: $build/replay-$target.log)" >&2
    exit 1
  fi
  echo "fuzz_$target: ${#inputs[@]} inputs ran clean"
done
