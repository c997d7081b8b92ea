#!/usr/bin/env bash
# Installs what the project needs, builds the program and the filters (not the
# tests: scripts/test.sh adds them to the same build folder) and runs the main job:
# each filter run by the host program on the sample photographs, the results in out/.
# WENDALE_JOBS sets the number of compilations run at once (by default one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
WENDALE_TARGET=products bash "$root/scripts/build.sh" "$root/build"
mkdir -p "$root/out"
# The example filter, which the build installs into its plug-in folder like a
# product (it turns the image towards its negative).
"$root/build/Host/Program/filterhost" run "Negative V2" "$root/Samples/sample.jpg" "$root/out/sample-negative.png" \
  neG0=1 --time
echo "Wrote out/sample-negative.png"
# Orvane with its defaults on a photograph with deep shadows and bright lights.
"$root/build/Host/Program/filterhost" run "Orvane V2" "$root/Samples/rocket.jpg" "$root/out/rocket-orvane.png" --time
echo "Wrote out/rocket-orvane.png"
# Mirelle: a visible lens blur with a little grain on the main job's photograph.
mirelle_input=$root/Samples/rocket.jpg
mirelle_output="$root/out/$(basename "${mirelle_input%.*}")-mirelle.png"
"$root/build/Host/Program/filterhost" run "Mirelle V2" "$mirelle_input" "$mirelle_output" doV0=8 doV2=0.01 --time
echo "Wrote out/$(basename "$mirelle_output")"

# Quillon cleans a noisy photograph: the sample with seeded Gaussian noise.
convert "$root/Samples/sample.jpg" -seed 7 -attenuate 0.6 +noise Gaussian "$root/out/sample-noisy.png"
"$root/build/Host/Program/filterhost" run "Quillon V2" "$root/out/sample-noisy.png" "$root/out/sample-quillon.png" \
  quL0=0.08 quL1=0.3 --time
echo "Wrote out/sample-noisy.png and out/sample-quillon.png"
# Kestrane: the photograph blurred by Mirelle at a known focus amount, then
# deblurred at that amount.
kestrane_name=$(basename "${mirelle_input%.*}")
"$root/build/Host/Program/filterhost" run "Mirelle V2" "$mirelle_input" "$root/out/$kestrane_name-blurred.png" doV0=5 doV2=0
"$root/build/Host/Program/filterhost" run "Kestrane V2" "$root/out/$kestrane_name-blurred.png" \
  "$root/out/$kestrane_name-kestrane.png" keS0=5 --time
echo "Wrote out/$kestrane_name-blurred.png and out/$kestrane_name-kestrane.png"
# Kestrane's automatic focus on a slightly blurred copy (focus 1.2), the pixel size
# given as the recorded one (the PNG has no EXIF); it reads about 1.0 and prints the line.
"$root/build/Host/Program/filterhost" run "Mirelle V2" "$mirelle_input" "$root/out/$kestrane_name-blurred-slightly.png" doV0=1.2 doV2=0
"$root/build/Host/Program/filterhost" run "Kestrane V2" "$root/out/$kestrane_name-blurred-slightly.png" \
  "$root/out/$kestrane_name-kestrane-auto.png" keS4=1 keS3=5e-6 --record "$root/out/$kestrane_name-kestrane-auto.txt" --time
echo "Wrote out/$kestrane_name-kestrane-auto.png (the focus amount read is on the line above)"
