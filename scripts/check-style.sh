#!/usr/bin/env bash
# The house style, as CI checks it.
#  1. clang-format (the tree's .clang-format) over every tracked C++ file.
#  2. clang-tidy's naming rule (the tree's .clang-tidy) over the C++ files a change touches,
#     with the compile commands of a configured build folder; a header is checked with the
#     commands of its nearest source file.
# The change is what HEAD adds to its base: by default HEAD's first parent, so on a clean
# clone of main it is the last commit, or, when that is a merge, all that the merged branch
# brings. WENDALE_STYLE_BASE=<revision> names another base (the check then covers
# everything since the merge base of that revision and HEAD, e.g. `main` on a branch);
# WENDALE_STYLE_BASE=all checks every tracked C++ file. A commit without a parent is
# checked whole; in a shallow clone that lacks HEAD's parent the naming check is skipped.
# Usage: scripts/check-style.sh [format|naming|all] [build-folder]
# (default: all, in build; the naming check needs the folder's compile_commands.json, which
# a configuration with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON writes, and the files the build
# generates, so CI runs it after the build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
what=${1:-all}
build=${2:-"$root/build"}
case $what in
  format | naming | all) ;;
  *)
    echo "check-style: $what: give format, naming or all" >&2
    exit 2
    ;;
esac
jobs=${WENDALE_JOBS:-$(nproc)}
cxx=('*.cpp' '*.h' '*.hpp' '*.c')

if [[ $what != naming ]]; then
  git ls-files -z -- "${cxx[@]}" | xargs -0 -r clang-format --dry-run -Werror
fi
[[ $what != format ]] || exit 0

base=${WENDALE_STYLE_BASE:-}
if [[ $base == all ]]; then
  mapfile -t changed < <(git ls-files -- "${cxx[@]}")
else
  if [[ -n $base ]]; then
    from=$(git merge-base "$base" HEAD)
  elif git rev-parse -q --verify 'HEAD^1' >/dev/null; then
    from=$(git rev-parse 'HEAD^1')
  elif [[ $(git rev-parse --is-shallow-repository) == true ]]; then
    echo "check-style: a shallow clone without HEAD's parent: the naming check is skipped" \
      "(fetch one commit deeper, or set WENDALE_STYLE_BASE)" >&2
    exit 0
  else
    from=$(git hash-object -t tree /dev/null)
  fi
  mapfile -t changed < <(git diff --name-only --diff-filter=ACMR "$from" HEAD -- "${cxx[@]}")
fi
if ((${#changed[@]} == 0)); then
  echo "check-style: no C++ file changed; the naming check has nothing to do"
  exit 0
fi
if [[ ! -f $build/compile_commands.json ]]; then
  echo "check-style: $build/compile_commands.json is missing: configure the build folder first" >&2
  exit 2
fi
# A source file is checked with its own compile command. A header is checked inside a
# compiled source file that includes it, its diagnostics alone shown; a header no compiled
# file includes, with the command of a source file in its folder. Files the build does not
# compile and header fragments without `#pragma once` (included inside another file's
# context) cannot be checked alone: they are named and left.
mapfile -t compiled < <(/usr/bin/python3 -c '
import json, os, sys
for entry in json.load(open(sys.argv[1])):
    print(os.path.relpath(os.path.join(entry["directory"], entry["file"]), sys.argv[2]))
' "$build/compile_commands.json" "$root" | grep -v '^\.\./' | sort -u)
declare -A folders sources
for f in "${compiled[@]}"; do
  sources[$f]=1
  folders[$(dirname "$f")]=1
done
sourcesChecked=()
headerChecks=()
for f in "${changed[@]}"; do
  if [[ $f == *.h || $f == *.hpp ]]; then
    if ! grep -q '^#pragma once' "$f"; then
      echo "check-style: $f: a fragment, not checked alone; left"
      continue
    fi
    includer=$(printf '%s\0' "${compiled[@]}" | xargs -0 -r grep -lF "#include \"$(basename "$f")\"" 2>/dev/null |
      head -n 1 || true)
    if [[ -n $includer ]]; then
      headerChecks+=("$f" "$includer")
    elif [[ -n ${folders[$(dirname "$f")]:-} ]]; then
      headerChecks+=("$f" "$f")
    else
      echo "check-style: $f: not compiled by this build; left"
    fi
  elif [[ -n ${sources[$f]:-} ]]; then
    sourcesChecked+=("$f")
  else
    echo "check-style: $f: not compiled by this build; left"
  fi
done
echo "check-style: naming of ${#sourcesChecked[@]} source and $((${#headerChecks[@]} / 2)) header file(s)"
tidy=(clang-tidy -p "$build" --quiet --extra-arg=-w)
status=0
if ((${#sourcesChecked[@]})); then
  printf '%s\0' "${sourcesChecked[@]}" | xargs -0 -r -n 8 -P "$jobs" "${tidy[@]}" || status=1
fi
for ((i = 0; i < ${#headerChecks[@]}; i += 2)); do
  header=${headerChecks[i]}
  filter="^$(printf '%s' "$root/$header" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  "${tidy[@]}" --header-filter="$filter" "${headerChecks[i + 1]}" || status=1
done
exit $status
