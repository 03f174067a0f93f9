#!/usr/bin/env bash
# Checks that every C++ file of the project keeps the layout of .clang-format. The whole
# tree follows it, so the check needs no base commit and reads the same on a merge, a
# shallow clone or a branch (about two seconds for the tree). Prints the files that
# differ and fails; run with --fix to rewrite them.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "check-format: clang-format is missing (Debian package clang-format)" >&2
  exit 2
fi
# Tracked and new files alike, so an edit not yet committed counts too.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 "$formatter" -i
  exit 0
fi
report=$(printf '%s\0' "${files[@]}" | xargs -0 "$formatter" --dry-run 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | cut -d: -f1 | sort -u || true)
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  echo "check-format: the files above differ from .clang-format (scripts/check-format.sh --fix)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files keep the layout"
