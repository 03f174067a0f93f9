#!/usr/bin/env bash
# The Debian package: it builds, lists the expected files and dependencies, and its
# programs run from an unpacked copy (dpkg-deb -x) on a demo installation.
set -euo pipefail
source_dir=$1
build_dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(VELANO_BUILD_DIR="$build_dir" "$source_dir/scripts/package.sh" "$tmp/dist")
[ -f "$deb" ] || fail "no package made"

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
for file in ./opt/velano/Velano ./opt/velano/kvDoIt ./opt/velano/kvsign ./opt/velano/velano-tool \
            ./opt/velano/patterns/StartAnimation.html ./opt/velano/patterns/js/config.js \
            ./opt/velano/VelanoAdmin ./usr/share/applications/velano.desktop \
            ./usr/share/applications/velano-admin.desktop ./usr/share/applications/velano-doctor.desktop \
            ./usr/lib/systemd/user/velano.service ./usr/share/doc/velano/README.md; do
  grep -qx "$file" "$tmp/files" || fail "$file is not in the package"
done
! grep -q '\.a$' "$tmp/files" || fail "static libraries in the package"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6webenginecore6-bin libcups2 libgphoto2 libmosquitto1 gstreamer1.0-plugins-good; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
velano=$tmp/root/opt/velano
export VELANO_REGISTRY_DIR=$tmp/registry VELANO_CAMERA=simulator
unset VELANO_HOME VELANO_VIRTUAL_PRINTER
version=$("$velano/velano-tool" --version)
[[ $version == "velano-tool "* ]] || fail "--version printed: $version"

tool() { "$velano/velano-tool" --home "$velano" "$@"; }
tool demo-patterns >/dev/null
tool ini set VirtualFolder prints --section Printer
mkdir -p "$velano/prints"
status=0
tool doctor >"$tmp/doctor" || status=$?
cat "$tmp/doctor"
[ "$status" = 0 ] || fail "doctor exited with $status"
! grep -q '^FAIL' "$tmp/doctor" || fail "doctor found failures"
echo "package ok: $(basename "$deb")"
