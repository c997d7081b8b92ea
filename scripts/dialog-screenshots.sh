#!/bin/sh
# Screenshots of the products' dialogs for the README, made under Qt's
# offscreen platform: each product's on-screen dialog test opens its dialog
# over the sample photograph and grabs the window; the grabs as the dialogs
# open are copied to docs/dialogs/. Run after a build (default folder: build).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mkdir -p "$root/docs/dialogs"
shoot() { # test program, grab's prefix, picture's name
	QT_QPA_PLATFORM=offscreen "$build/$1" >/dev/null
	cp "$(dirname "$build/$1")/artefacts/$2-opened.png" "$root/docs/dialogs/$3.png"
}
shoot Projects/Pelmora/Tests/OrvaneDialogOnScreenTests orvane orvane
shoot Projects/Quillon/Tests/quillon_dialog_onscreen_tests quillon quillon
echo "written: $root/docs/dialogs"
