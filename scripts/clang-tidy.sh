#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's own sources, niced, one
# job per core. Arguments: the folders to check (default: every library and program).
# Needs a configured build with compile_commands.json (VELANO_BUILD_DIR, default build).
# Exit status 1 when a check reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELANO_BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
folders=("$@")
((${#folders[@]})) || folders=(platform common imaging camera sharing signpadclient widgets booth admin printhelper signpad tools)
# The generated Qt sources must exist before their includers are checked.
cmake --build "$build" --target velano_pages >/dev/null 2>&1 || true
pattern="^$(pwd)/($(IFS='|'; echo "${folders[*]}"))/.*\.cpp$"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
nice "$runner" -quiet -clang-tidy-binary "$(command -v clang-tidy-14 || command -v clang-tidy)" -p "$build" -j "$(nproc)" "$pattern" >"$out" 2>/dev/null || true
# run-clang-tidy colours its output; the colour codes go before the findings are read.
if sed -r 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '^/.*: (warning|error): ' | sort -u; then
  exit 1
fi
echo "clang-tidy: clean (${folders[*]})"
