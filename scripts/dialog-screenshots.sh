#!/bin/sh
# Screenshots of the products' dialogs for the README, made under Qt's
# offscreen platform (no display needed): each product's on-screen dialog test
# opens its dialog over the main job's photograph (Samples/rocket.jpg; Quillon's
# over a noisy copy of it, as its job is to clean noise), grabs the window as it
# opens at its default size, then goes on with its own checks. The grabs
# (artefacts/<product>-opened.png of the test's build folder) are copied to
# docs/dialogs/<product>.png, reduced to 256 colours where ImageMagick is
# installed so that the pictures stay small.
#
# Run after a build: scripts/dialog-screenshots.sh [build folder, default build].
# A product whose on-screen test is not in the build keeps its picture, and the
# script says so.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/docs/dialogs
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

photograph=$root/Samples/rocket.jpg
noisy=$photograph
if command -v convert >/dev/null 2>&1; then
	noisy=$work/rocket-noisy.png
	convert "$photograph" -seed 7 -attenuate 0.6 +noise Gaussian "$noisy"
fi

shoot() { # product's folder under Projects, grab's name, photograph, picture's name (the product's)
	tests=$build/Projects/$1/Tests
	program=$tests/$4_onscreen_tests
	if [ ! -x "$program" ]; then
		echo "$4: no on-screen test in $tests; docs/dialogs/$4.png is unchanged" >&2
		return
	fi
	rm -f "$tests/artefacts/$2.png"
	if ! (cd "$work" && QT_QPA_PLATFORM=offscreen WENDALE_DIALOG_PHOTOGRAPH=$3 "$program" >"$work/$4.log" 2>&1); then
		echo "$4: $(basename "$program") failed (its output: $work/$4.log is below)" >&2
		cat "$work/$4.log" >&2
		exit 1
	fi
	if command -v convert >/dev/null 2>&1; then
		convert "$tests/artefacts/$2.png" -dither None -colors 256 -strip "PNG8:$out/$4.png"
	else
		cp "$tests/artefacts/$2.png" "$out/$4.png"
	fi
	echo "written: docs/dialogs/$4.png"
}

shoot Kestrane kestrane-opened "$photograph" kestrane
shoot Dovrel mirelle-dialog-opened "$photograph" mirelle
shoot Quillon quillon-opened "$noisy" quillon
shoot Pelmora orvane-opened "$photograph" orvane
