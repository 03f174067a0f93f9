#!/usr/bin/env bash
# Runs the page tests: installs playwright-core from the lock file into the build folder
# when it is missing, then drives Debian's chromium over the staged pages.
#   run-tests.sh STAGED_DATA_DIR BUILD_DIR
set -euo pipefail
stage=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "pages tests: '$tool' is missing (install nodejs and npm)" >&2; exit 1; }
done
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
exec node --test-reporter=spec --test-concurrency=1 --test "$here"/*.test.mjs
