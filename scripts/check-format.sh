#!/usr/bin/env bash
# Checks the layout (.clang-format) of the C++ lines this change touches: only lines
# changed against the base (default: the merge base with main, or the last commit when
# there is none), never the whole tree. Prints the fixes clang-format would make and
# fails when there are any. Run with --fix to apply them to the changed lines.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
base=""
for arg in "$@"; do
  case "$arg" in
    --fix) fix=1 ;;
    *) base=$arg ;;
  esac
done
if [ -z "$base" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || true)
  # On main itself (or without it) the change is the last commit.
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
    base=$(git rev-parse --verify -q HEAD~1 || true)
  fi
  # A shallow clone holds no earlier commit: there is no change to compare.
  if [ -z "$base" ]; then
    echo "check-format: no earlier commit to compare with"
    exit 0
  fi
fi
formatter=$(command -v clang-format-diff-14 || command -v clang-format-diff || true)
if [ -z "$formatter" ]; then
  echo "check-format: clang-format-diff is missing (Debian package clang-format)" >&2
  exit 2
fi
# The diff against the working tree, so uncommitted edits count too.
changes=$(git diff -U0 --no-color "$base" -- '*.cpp' '*.h')
if [ -z "$changes" ]; then
  echo "check-format: no C++ changes since ${base:0:12}"
  exit 0
fi
if ((fix)); then
  printf '%s\n' "$changes" | "$formatter" -p1 -i
  exit 0
fi
fixes=$(printf '%s\n' "$changes" | "$formatter" -p1)
if [ -n "$fixes" ]; then
  printf '%s\n' "$fixes"
  echo "check-format: the lines above differ from .clang-format (scripts/check-format.sh --fix)" >&2
  exit 1
fi
echo "check-format: changed lines keep the layout (since ${base:0:12})"
