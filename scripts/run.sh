#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the main job.
# Until the filters' host program is in place, the main job is the end-to-end
# example of the test suite: a plug-in bundle loaded and driven by the host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
cd "$root/build"
ctest --output-on-failure -L Host
