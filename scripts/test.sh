#!/usr/bin/env bash
# Sets up the machine and the build, then runs every test (all labels).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/headless-env.sh
scripts/setup.sh
cd "${VELANO_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 600 "$@"
