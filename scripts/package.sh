#!/usr/bin/env bash
# Builds the Debian package from the build (VELANO_BUILD_DIR, default build/; made with
# scripts/setup.sh when missing) into OUTDIR (default build/dist) and prints its path.
#
#   scripts/package.sh [OUTDIR]
#
# The package holds the programs and data under /opt/velano, desktop entries, the
# kiosk user's systemd unit (velano.service) and the README; the runtime libraries
# come in by dependency. Install with `sudo apt install ./velano_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELANO_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || scripts/setup.sh
out=${1:-$build/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cmake --build "$build" --target Velano kvDoIt kvsign velano-tool velano_pages >/dev/null
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/velano_*.deb
