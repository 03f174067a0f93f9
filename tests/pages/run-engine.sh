#!/usr/bin/env bash
# The guest pages in the booth's own engine at the three screen sizes the demo skin is
# laid out for: each size is a fresh Xvfb screen; screenshots go to OUT_DIR/<size>/.
# Fails when any page has an element outside the screen at any size.
#   run-engine.sh RUNNER PATTERNS_DIR OUT_DIR
set -uo pipefail
runner=$1
patterns=$2
out=$3
command -v xvfb-run >/dev/null || { echo "engine pages: xvfb-run is missing (package xvfb)" >&2; exit 1; }
status=0
for size in 1920x1080 1280x720 1080x1920; do
  echo "== $size"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" \
    "$runner" "$patterns" "$out/$size" || status=1
done
exit $status
