#!/usr/bin/env bash
# Runs filterhost under address-space limits (ulimit -v) and tallies how the runs end.
#
# Images: Samples/rocket.jpg enlarged with ImageMagick to about 1 and 12 megapixels,
# as an 8-bit JPEG and a 16-bit TIFF. Filters: Orvane, Mirelle, Quillon, Kestrane, and
# Kestrane's automatic focus estimate (automatic-focus=1 pixel-size=5e-6). Each filter
# runs on each image under every limit from LOWEST to HIGHEST MiB in steps of STEP,
# on a copy of the image, writing into a folder of its own.
#
# A run should end in one of two ways: success (exit 0, the output written and
# nothing else), or the program's one out-of-memory line on standard error with exit 1
# and nothing written. The table counts, per filter and image: successes; failures in
# one line (exit 1); runs ended by a signal; other exits; failures whose standard error
# is not exactly one line; runs that left anything behind in their output folder
# (beyond the output of a success: temporary files); and runs that changed their
# input. The runs that did not end one of the two ways are listed below the table.
#
# Success should depend on the limit alone: every limit above the least that succeeds
# succeeds too. The table counts, per filter and image, the failures above a success,
# and below it the limits that succeeded and those that failed are listed.
#
# Usage: Tests/Host/Program/memory-limit-sweep.sh [--filter NAME]... BUILD-FOLDER [LOWEST HIGHEST STEP]
#   (MiB; by default 100 400 10). --filter runs only the filters named (orvane, mirelle,
#   quillon, kestrane, kestrane-estimate); by default all of them. WENDALE_JOBS runs so
#   many at once (default 3).
#   Exits 1 when any run ended by a signal or exited other than 0 or 1, left anything
#   behind, changed its input, or failed under a limit above one that succeeded.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
usage="usage: $0 [--filter NAME]... BUILD-FOLDER [LOWEST HIGHEST STEP]"
filters=()
while [[ $# -gt 0 && $1 == --filter ]]; do
  [[ $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }
  case $2 in
    orvane | mirelle | quillon | kestrane | kestrane-estimate) filters+=("$2") ;;
    *) echo "$0: no filter \"$2\": name orvane, mirelle, quillon, kestrane or kestrane-estimate" >&2; exit 2 ;;
  esac
  shift 2
done
if [[ $# -ne 1 && $# -ne 4 ]]; then
  echo "$usage" >&2
  exit 2
fi
if [[ ${#filters[@]} -eq 0 ]]; then
  filters=(orvane mirelle quillon kestrane kestrane-estimate)
fi
build=$(cd "$1" && pwd)
lowest=${2:-100} highest=${3:-400} step=${4:-10}
jobs=${WENDALE_JOBS:-3}
filterhost=$build/Host/Program/filterhost
[[ -x $filterhost ]] || { echo "$0: no $filterhost: build the products first" >&2; exit 2; }
command -v convert >/dev/null || { echo "$0: ImageMagick's convert is needed to make the images" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
images=(1MP-8bit.jpg 1MP-16bit.tif 12MP-8bit.jpg 12MP-16bit.tif)
convert "$root/Samples/rocket.jpg" -resize '1224x816!' -quality 92 "$work/1MP-8bit.jpg"
convert "$root/Samples/rocket.jpg" -resize '1224x816!' -depth 16 "$work/1MP-16bit.tif"
convert "$root/Samples/rocket.jpg" -resize '4000x3000!' -quality 92 "$work/12MP-8bit.jpg"
convert "$root/Samples/rocket.jpg" -resize '4000x3000!' -depth 16 "$work/12MP-16bit.tif"

# One run: prints "filter image limit status signal lines left changed".
run() {
  local filter=$1 image=$2 limit=$3
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  mkdir "$dir/out" "$dir/settings"
  cp "$work/$image" "$dir/$image"
  local arguments=(run "$filter" "$dir/$image" "$dir/out/result.${image##*.}")
  if [[ $filter == kestrane-estimate ]]; then
    arguments=(run kestrane "$dir/$image" "$dir/out/result.${image##*.}" automatic-focus=1 pixel-size=5e-6)
  fi
  local status=0
  # (The shell's own report of a run ended by a signal is left out: the table counts them.)
  {
    (
      ulimit -v $((limit * 1024))
      WENDALE_PLUGIN_PATH=$plugins WENDALE_PREFERENCES_DIR=$dir/settings XDG_DATA_HOME=$dir/settings \
        exec "$filterhost" "${arguments[@]}"
    ) >/dev/null 2>"$dir/error" </dev/null || status=$?
  } 2>/dev/null
  local signal=0
  if ((status > 128)); then
    signal=$((status - 128))
  fi
  local lines
  lines=$(wc -l <"$dir/error")
  # What the output folder holds beyond the output of a success.
  local left
  left=$(find "$dir/out" -mindepth 1 ! -path "$dir/out/result.${image##*.}" | wc -l)
  if ((status != 0)) && [[ -e $dir/out/result.${image##*.} ]]; then
    left=$((left + 1))
  fi
  local changed=0
  cmp -s "$work/$image" "$dir/$image" || changed=1
  echo "$filter $image $limit $status $signal $lines $left $changed $(head -c 160 "$dir/error" | tr '\n' ' ')"
  rm -rf "$dir"
}
export -f run
plugins=$build/Plugins
export work filterhost plugins

for image in "${images[@]}"; do
  for filter in "${filters[@]}"; do
    for ((limit = lowest; limit <= highest; limit += step)); do
      echo "$filter $image $limit"
    done
  done
done | xargs -P "$jobs" -L 1 bash -c 'run "$@"' _ >"$work/runs"

# Limits as ranges: "140-200, 260" for 140 to 200 in steps and 260.
awk -v order="${filters[*]}" -v pictures="${images[*]}" -v lowest="$lowest" -v highest="$highest" -v step="$step" '
  function ranges(key, wanted,    limit, text, first, last) {
    text = ""
    first = ""
    for (limit = lowest; limit <= highest + step; limit += step) {
      if (limit <= highest && (key SUBSEP limit) in status && (status[key, limit] == 0) == wanted) {
        if (first == "") first = limit
        last = limit
      } else if (first != "") {
        text = text (text == "" ? "" : ", ") (first == last ? first : first "-" last)
        first = ""
      }
    }
    return text == "" ? "none" : text
  }
  {
    key = $1 " " $2
    runs[key]++
    status[key, $3] = $4
    if ($4 == 0) ok[key]++
    else if ($5 != 0) { signalled[key]++; signals++ }
    else if ($4 == 1) failed[key]++
    else other[key]++
    if ($4 != 0 && $6 != 1) lines[key]++
    if ($7 != 0) left[key]++
    if ($8 != 0) changed[key]++
    if ($5 != 0 || ($4 != 0 && ($4 != 1 || $6 != 1 || $0 !~ /not enough memory/)) || $7 != 0 || $8 != 0)
      bad[++nbad] = $0
    if ($5 != 0 || ($4 != 0 && $4 != 1) || $7 != 0 || $8 != 0)
      found = 1
    total++
  }
  END {
    n = split(order, f, " ")
    m = split(pictures, p, " ")
    printf "%-18s %-15s %5s %7s %12s %7s %6s %10s %5s %8s %14s\n", "filter", "image", "runs", "success", "1 line exit1", "signal", "other", "not 1 line", "left", "changed", "failed above"
    for (i = 1; i <= n; i++)
      for (j = 1; j <= m; j++) {
        key = f[i] " " p[j]
        # Failures under a limit above the least that succeeded.
        above[key] = 0
        succeeded = 0
        for (limit = lowest; limit <= highest; limit += step) {
          if (!((key SUBSEP limit) in status)) continue
          if (status[key, limit] == 0) succeeded = 1
          else if (succeeded) above[key]++
        }
        if (above[key] > 0) found = 1
        printf "%-18s %-15s %5d %7d %12d %7d %6d %10d %5d %8d %14d\n", f[i], p[j], runs[key], ok[key], failed[key], signalled[key], other[key], lines[key], left[key], changed[key], above[key]
      }
    printf "%d runs, %d ended by a signal\n", total, signals
    print "limits (MiB) that succeeded and that failed:"
    for (i = 1; i <= n; i++)
      for (j = 1; j <= m; j++) {
        key = f[i] " " p[j]
        printf "  %-18s %-15s succeeded %s; failed %s\n", f[i], p[j], ranges(key, 1), ranges(key, 0)
      }
    if (nbad > 0) {
      print "runs that did not end in success or the one out-of-memory line with exit 1, or left anything behind"
      print "(filter image MB status signal lines-of-stderr left-behind input-changed stderr):"
      for (k = 1; k <= nbad; k++) print "  " bad[k]
    }
    exit found
  }' "$work/runs"
