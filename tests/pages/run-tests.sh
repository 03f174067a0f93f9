#!/usr/bin/env bash
# Runs the page tests: installs playwright-core from the lock file into the build folder
# when it is missing, then drives Debian's chromium over the staged pages.
#   run-tests.sh STAGED_DATA_DIR BUILD_DIR VELANO_TOOL
set -euo pipefail
stage=$(realpath "$1")
out=$(realpath -m "$2")
tool=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)

for program in node npm; do
  command -v "$program" >/dev/null || { echo "pages tests: '$program' is missing (install nodejs and npm)" >&2; exit 1; }
done
[ -x "$tool" ] || { echo "pages tests: velano-tool is missing at $tool" >&2; exit 1; }
chromium=${VELANO_CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "pages tests: $chromium is missing (scripts/setup.sh installs it)" >&2; exit 1; }
[ -f "$stage/patterns/StartAnimation.html" ] || { echo "pages tests: pages not staged in $stage (build velano_pages)" >&2; exit 1; }

deps=$out/node
if ! cmp -s "$here/package-lock.json" "$deps/package-lock.json" || [ ! -d "$deps/node_modules/playwright-core" ]; then
  mkdir -p "$deps"
  cp "$here/package.json" "$here/package-lock.json" "$deps/"
  (cd "$deps" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

export VELANO_NODE_MODULES=$deps/node_modules
export VELANO_PAGES_STAGE=$stage
export VELANO_PAGES_OUT=$out
export VELANO_CHROMIUM=$chromium
export VELANO_TOOL=$tool
# VELANO_PAGES_TESTS="visit editor" runs only those files
files=()
for name in ${VELANO_PAGES_TESTS:-}; do files+=("$here/$name.test.mjs"); done
((${#files[@]})) || files=("$here"/*.test.mjs)
exec node --test-reporter=spec --test-concurrency=1 --test "${files[@]}"
