#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the main job: a filter
# run by the host program on the sample image.
#
# Until the products' bundles are built, the filter is the host layer's example
# filter (it turns the image towards its negative).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
mkdir -p "$root/out"
WENDALE_PLUGIN_PATH="$root/build/Tests/HostLayer/Bundles" \
  "$root/build/Host/Program/filterhost" run "Negative V2" "$root/Samples/sample.jpg" "$root/out/sample-negative.png" \
  neG0=1 --time
echo "Wrote out/sample-negative.png"
# Orvane with its defaults on a photograph with deep shadows and bright lights.
WENDALE_PLUGIN_PATH="$root/build/Plugins" \
  "$root/build/Host/Program/filterhost" run "Orvane V2" "$root/Samples/rocket.jpg" "$root/out/rocket-orvane.png" --time
echo "Wrote out/rocket-orvane.png"
# Mirelle: a visible lens blur with a little grain on the main job's photograph.
mirelle_input=${photo:-$root/Samples/sample.jpg}
mirelle_output="$root/out/$(basename "${mirelle_input%.*}")-mirelle.png"
"$root/build/Host/Program/filterhost" run "Mirelle V2" "$mirelle_input" "$mirelle_output" doV0=8 doV2=0.01 --time
echo "Wrote out/$(basename "$mirelle_output")"
