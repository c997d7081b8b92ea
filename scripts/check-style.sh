#!/usr/bin/env bash
# The house style, as CI checks it.
#  1. format: clang-format (the tree's .clang-format) over every tracked C++ file, and east
#     const (scripts/east-const.py: the `const T x` that clang-format leaves) over the same.
#  2. naming: clang-tidy's naming rule (the tree's .clang-tidy, Platform/.clang-tidy) over
#     the C++ files a change touches, with the compile commands of a configured build folder.
# The change is what HEAD adds to its base: by default HEAD's first parent, so on a clean
# clone of main it is the last commit, or, when that is a merge, all that the merged branch
# brings. WENDALE_STYLE_BASE=<revision> names another base (the check then covers
# everything since the merge base of that revision and HEAD, e.g. `main` on a branch);
# WENDALE_STYLE_BASE=all checks every tracked C++ file. A commit without a parent is
# checked whole; in a shallow clone that lacks HEAD's parent the naming check is skipped.
# WENDALE_JOBS is the number of checks run at once (by default one per core).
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
  git ls-files -z -- "${cxx[@]}" | WENDALE_JOBS=$jobs xargs -0 -r /usr/bin/python3 scripts/east-const.py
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
# The plan: which translation units clang-tidy reads, and the changed files whose
# diagnostics each one shows (its --line-filter; nothing else of it is shown).
#  - A source file the build compiles is read with its own compile command.
#  - A header is checked inside a compiled source file that reaches it, directly or through
#    other headers (the tree's own includes, followed by file name): one already read when
#    there is one, else the nearest. A header no compiled file reaches is read alone with
#    the command of a source file in its folder.
#  - Files the build does not compile, and header fragments without `#pragma once`
#    (included inside another file's context), cannot be checked alone: named and left.
plan=$(mktemp)
trap 'rm -f "$plan"' EXIT
printf '%s\n' "${changed[@]}" | /usr/bin/python3 -c '
import collections, json, os, re, subprocess, sys
root, build, plan = sys.argv[1:4]
changed = [line for line in sys.stdin.read().splitlines() if line]
compiled = []
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if not path.startswith("../") and path not in compiled:
        compiled.append(path)
compiledSet = set(compiled)
folders = {os.path.dirname(f) for f in compiled}
tracked = subprocess.run(["git", "ls-files", "-z", "--", "*.cpp", "*.h", "*.hpp", "*.c"], check=True,
                         stdout=subprocess.PIPE).stdout.decode().split("\0")[:-1]
byName = collections.defaultdict(list)
for f in tracked:
    byName[os.path.basename(f)].append(f)
include = re.compile(r"^\s*#\s*include\s*[\"<]([^\">]+)[\">]", re.M)
includers = collections.defaultdict(set)
for f in tracked:
    with open(f, encoding="utf-8", errors="replace") as text:
        for name in include.findall(text.read()):
            tail = re.sub(r"^(\.\.?/)+", "", name)
            for header in byName.get(os.path.basename(name), []):
                if "/" not in tail or header.endswith("/" + tail) or header == tail:
                    includers[header].add(f)
units = collections.OrderedDict()
for f in changed:
    if f in compiledSet:
        units.setdefault(f, []).append(f)
for f in changed:
    if f in compiledSet:
        continue
    if not f.endswith((".h", ".hpp")):
        print(f"check-style: {f}: not compiled by this build; left")
        continue
    with open(f, encoding="utf-8", errors="replace") as text:
        if not re.search(r"^#pragma once", text.read(), re.M):
            print(f"check-style: {f}: a fragment, not checked alone; left")
            continue
    # Breadth first up the includes: the compiled files that reach the header, nearest first.
    reaching, seen, frontier = [], {f}, [f]
    while frontier:
        following = []
        for header in frontier:
            for includer in sorted(includers[header]):
                if includer in seen:
                    continue
                seen.add(includer)
                following.append(includer)
                if includer in compiledSet:
                    reaching.append(includer)
        frontier = following
    if reaching:
        unit = next((r for r in reaching if r in units), reaching[0])
        units.setdefault(unit, []).append(f)
    elif os.path.dirname(f) in folders:
        units.setdefault(f, []).append(f)
    else:
        print(f"check-style: {f}: not compiled by this build; left")
checked = sum(len(files) for files in units.values())
print(f"check-style: naming of {checked} file(s) in {len(units)} translation unit(s)")
with open(plan, "wb") as out:
    for unit, files in units.items():
        shown = json.dumps([{"name": "/" + name} for name in files])
        out.write(unit.encode() + b"\0" + shown.encode() + b"\0")
' "$root" "$build" "$plan"
# Each unit's output is printed whole when it ends, so that parallel checks do not mix, and
# without clang's count of the warnings it left out.
# shellcheck disable=SC2016
xargs -0 -r -n 2 -P "$jobs" sh -c '
  out=$(clang-tidy -p "$0" --quiet --extra-arg=-w --header-filter=".*" --line-filter="$2" "$1" 2>&1)
  status=$?
  out=$(printf "%s\n" "$out" | grep -v -E "^[0-9]+ warnings? generated\.$")
  [ -z "$out" ] || printf "%s\n" "$out"
  exit $status' "$build" <"$plan" || exit 1
