#!/usr/bin/env bash
# Checks that a change leaves every product's output unchanged, byte for byte.
#
#   scripts/same-output.sh table [build folder]
#       runs every product at two settings over a fixed set of images (8- and
#       16-bit, greyscale, RGB and RGBA, one run with a selection mask; fixed
#       seed, no stored settings) and prints one line per run: the run's name
#       and the SHA-256 of the output file.
#   scripts/same-output.sh commits <base> [<last>, default HEAD]
#       builds the program and the bundles of every commit after <base> up to
#       <last>, and of each one's first parent (in a temporary work tree), makes
#       each one's table and compares it with its first parent's, so that a
#       commit of a branch made on an older main is measured against what it
#       changed; prints one line per commit and exits 1 if any output changed.
#
# The input images are made with ImageMagick from Samples/rocket.jpg, once per
# call, so that every commit is measured on the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

make_inputs() { # folder
	local rocket=$root/Samples/rocket.jpg
	convert "$rocket" -crop 320x240+160+100 +repage -strip "$1/rgb8.png"
	convert "$rocket" -crop 320x240+160+100 +repage -strip -depth 16 "$1/rgb16.tif"
	convert "$rocket" -crop 300x200+40+180 +repage -strip -colorspace Gray "$1/grey8.png"
	convert "$rocket" -crop 300x200+40+180 +repage -strip -colorspace Gray -depth 16 "$1/grey16.png"
	convert "$rocket" -crop 256x200+200+60 +repage -strip -alpha set -channel A -evaluate set 75% +channel "$1/rgba8.png"
	convert "$rocket" -crop 512x384+64+20 +repage -strip "$1/large8.png"
	convert -size 240x320 gradient:black-white -rotate 90 -strip -depth 8 "$1/mask.png"
}

# Product, the name of its setting, its keys.
settings=(
	"Orvane V2|defaults|"
	"Orvane V2|strong|peL0=20 peL1=0.8"
	"Mirelle V2|blur|doV0=3 doV2=0"
	"Mirelle V2|grain|doV0=8 doV2=0.02"
	"Kestrane V2|focus2|keS0=2"
	"Kestrane V2|focus5-edges|keS0=5 keS1=0.2"
	"Quillon V2|light|quL0=0.08 quL1=0.3"
	"Quillon V2|strong|quL0=0.2 quL1=1"
	"Negative V2|full|neG0=1"
	"Negative V2|half|neG0=0.5"
)

table() { # build folder
	local build=$1 program=$1/Host/Program/filterhost work
	work=$(mktemp -d)
	mkdir "$work/in" "$work/out" "$work/prefs"
	make_inputs "$work/in"
	run() { # name, filter, input, extra arguments...
		local name=$1 filter=$2 input=$3 output
		shift 3
		output=$work/out/$name.${input##*.}
		rm -rf "$work/prefs" && mkdir "$work/prefs"
		WENDALE_PREFERENCES_DIR=$work/prefs WENDALE_SEED=7 WENDALE_PLUGIN_PATH=$build/Plugins \
			"$program" run "$filter" "$work/in/$input" "$output" --quiet "$@" >/dev/null 2>&1 ||
			{ echo "$name failed" >&2; echo "$name FAILED"; return; }
		echo "$name $(sha256sum <"$output" | cut -c1-64)"
	}
	local entry product setting keys image
	for entry in "${settings[@]}"; do
		IFS='|' read -r product setting keys <<<"$entry"
		for image in rgb8.png rgb16.tif grey8.png grey16.png rgba8.png; do
			# shellcheck disable=SC2086
			run "${product%% *}-$setting-${image%.*}" "$product" "$image" $keys
		done
	done
	for entry in "${settings[@]}"; do
		IFS='|' read -r product setting keys <<<"$entry"
		# shellcheck disable=SC2086
		run "${product%% *}-$setting-selection" "$product" rgb8.png $keys --selection "$work/in/mask.png"
	done
	run "Kestrane-automatic" "Kestrane V2" large8.png keS4=1 keS3=5e-6
	rm -rf "$work"
}

commits() { # base, last
	local base last work list commit parent tables failed=0
	base=$(git -C "$root" rev-parse "$1")
	last=$(git -C "$root" rev-parse "${2:-HEAD}")
	work=$(mktemp -d)
	tables=$work/tables
	mkdir "$tables"
	git -C "$root" worktree add -q --detach "$work/tree" "$base"
	trap 'git -C "$root" worktree remove --force "$work/tree"; rm -rf "$work"' RETURN
	list=$(git -C "$root" rev-list --reverse "$base..$last")
	for commit in $list; do
		parent=$(git -C "$root" rev-parse "$commit^1")
		[ -f "$tables/$parent" ] || make_table "$work" "$parent" >"$tables/$parent"
		make_table "$work" "$commit" >"$tables/$commit"
		if diff -q "$tables/$parent" "$tables/$commit" >/dev/null; then
			echo "$(git -C "$root" log -1 --format='%h %s' "$commit"): same"
		else
			echo "$(git -C "$root" log -1 --format='%h %s' "$commit"): CHANGED"
			diff "$tables/$parent" "$tables/$commit" | sed 's/^/    /' || true
			failed=1
		fi
	done
	return "$failed"
}

make_table() { # work folder, commit: builds the commit's program and bundles, prints its table
	git -C "$1/tree" checkout -q "$2"
	cmake -S "$1/tree" -B "$1/build" -DCMAKE_BUILD_TYPE=Release -DWENDALE_BENCHMARKS=OFF >/dev/null
	# Only the program and the bundles (`products`), where the commit has that target.
	cmake --build "$1/build" -j"${WENDALE_JOBS:-$(nproc)}" --target products >/dev/null 2>&1 ||
		cmake --build "$1/build" -j"${WENDALE_JOBS:-$(nproc)}" >/dev/null
	(cd "$1/tree" && root=$1/tree table "$1/build")
}

case "${1:-}" in
table) table "$(cd "${2:-$root/build}" && pwd)" ;;
commits) shift && commits "$@" ;;
*)
	sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
	exit 2
	;;
esac
