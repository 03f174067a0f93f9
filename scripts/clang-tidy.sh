#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's own sources, niced, one
# job per core. Exit status 1 when a check reports anything.
#
#   scripts/clang-tidy.sh            the sources changed against the base (below)
#   scripts/clang-tidy.sh --all      every library and program (about ten minutes on two cores)
#   scripts/clang-tidy.sh DIR...     every source of those folders
#
# The base: VELANO_TIDY_BASE when set; else where this branch left main (main or
# origin/main, whichever the clone has); on main itself, or when neither is known, the
# first parent of HEAD, so a merge commit is checked with everything it brought. A
# changed header brings its own .cpp; the others that include it are checked through it
# when their turn comes. Needs a configured build with compile_commands.json
# (VELANO_BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELANO_BUILD_DIR:-build}
all_folders=(platform common imaging camera sharing signpadclient widgets booth admin printhelper signpad tools)

changed_sources() {
  local base=${VELANO_TIDY_BASE:-}
  if [ -z "$base" ]; then
    for candidate in main origin/main; do
      if git rev-parse -q --verify "$candidate^{commit}" >/dev/null; then
        base=$(git merge-base HEAD "$candidate")
        break
      fi
    done
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
      base=$(git rev-parse -q --verify 'HEAD^1^{commit}' || true)
    fi
  fi
  if [ -z "$base" ]; then
    echo "clang-tidy: no base commit (a single-commit clone): every folder is checked" >&2
    return 1
  fi
  echo "clang-tidy: the sources changed against $(git rev-parse --short "$base")" >&2
  { git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
    git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u | while read -r file; do
    case "$file" in *.h) file=${file%.h}.cpp ;; esac
    [ -f "$file" ] && echo "$file"
  done | sort -u
}

files=()
if [ "${1:-}" = "--all" ]; then
  folders=("${all_folders[@]}")
elif (($#)); then
  folders=("$@")
else
  folders=("${all_folders[@]}")
  if sources=$(changed_sources); then
    mapfile -t files <<<"$sources"
    mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -E "^($(IFS='|'; echo "${folders[*]}"))/" || true)
    if ((${#files[@]} == 0)); then
      echo "clang-tidy: clean (no changed sources in the checked folders)"
      exit 0
    fi
  fi
fi

[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The generated Qt sources must exist before their includers are checked.
cmake --build "$build" --target velano_pages >/dev/null 2>&1 || true
if ((${#files[@]})); then
  escaped=$(printf '%s\n' "${files[@]}" | sed 's/[.+]/\\&/g' | paste -sd'|')
  pattern="^$(pwd)/($escaped)$"
  what="${#files[@]} changed file(s)"
else
  pattern="^$(pwd)/($(IFS='|'; echo "${folders[*]}"))/.*\.cpp$"
  what="${folders[*]}"
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
nice "$runner" -quiet -clang-tidy-binary "$(command -v clang-tidy-14 || command -v clang-tidy)" -p "$build" -j "$(nproc)" "$pattern" >"$out" 2>/dev/null || true
# run-clang-tidy colours its output; the colour codes go before the findings are read.
if sed -r 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '^/.*: (warning|error): ' | sort -u; then
  exit 1
fi
echo "clang-tidy: clean ($what)"
