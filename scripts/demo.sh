#!/usr/bin/env bash
# The demo: sets the machine up (packages, build), lays out an installation folder,
# draws sample patterns into it, sets it up for a simulated camera and the virtual
# printer, and starts the booth in a window.
#
#   scripts/demo.sh [--no-setup] [--no-start] [DIR]
#
# DIR defaults to ./demo in the source tree. --no-setup uses the existing build
# (VELANO_BUILD_DIR, default build/) instead of running scripts/setup.sh; --no-start
# stops before starting the booth (for machines without a display).
set -euo pipefail

usage() {
  sed -n '2,10s/^# \{0,1\}//p' "$0"
}

setup=1
start=1
dir=
while (($#)); do
  case "$1" in
    --no-setup) setup=0 ;;
    --no-start) start=0 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "demo.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *)
      [ -z "$dir" ] || { echo "demo.sh: only one folder may be given" >&2; exit 2; }
      dir=$1 ;;
  esac
  shift
done

source_dir=$(cd "$(dirname "$0")/.." && pwd)
dir=${dir:-$source_dir/demo}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# A folder holding something else is never filled with an installation.
if [ -n "$(ls -A "$dir")" ] && [ ! -e "$dir/config.ini" ] && [ ! -e "$dir/velano-tool" ]; then
  echo "demo.sh: $dir is not empty and holds no Velano installation; name an empty or new folder" >&2
  exit 1
fi

cd "$source_dir"
build=${VELANO_BUILD_DIR:-build}
if ((setup)); then
  scripts/setup.sh
elif [ ! -f "$build/CMakeCache.txt" ]; then
  echo "demo.sh: there is no build in $build; run scripts/setup.sh first or leave out --no-setup" >&2
  exit 1
fi

echo "Installing into $dir"
cmake --install "$build" --prefix "$dir" >/dev/null
tool() { "$dir/velano-tool" --home "$dir" "$@"; }

echo "Drawing the sample patterns"
tool demo-patterns

# The demo's settings: a window the desktop can still reach, the pointer shown, the
# desktop's sound left alone, no automatic switch-off, the virtual printer (PDF sheets
# in prints/) as the default printer, and the screen's resolutions.
tool ini set StayOnTop 0
tool ini set Cursor 1
tool ini set sound_on 1
tool ini set min 1
tool ini set offtime 0
tool ini set canon 1
tool ini set VirtualFolder prints --section Printer
# The preview fills the pages' photo box on any screen; photos sent away are at print
# resolution.
tool ini set dpi_show auto
tool ini set dpi_share 300
mkdir -p "$dir/prints"

# The camera layer picks the simulated camera from the environment, so the booth is
# started through a launcher that sets it.
cat >"$dir/run-velano.sh" <<'LAUNCHER'
#!/bin/sh
# Starts the demo booth of this folder with the simulated camera; printed sheets are
# written to prints/ as PDF files. VELANO_CAMERA= (empty) uses a real camera instead.
here=$(cd "$(dirname "$0")" && pwd)
export VELANO_HOME="$here"
export VELANO_CAMERA="${VELANO_CAMERA-simulator}"
# The browser engine refuses to run as root with its sandbox; a demo started as root
# (a fresh machine's first login) runs it without.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi
exec "$here/Velano" "$@"
LAUNCHER
chmod +x "$dir/run-velano.sh"

# The operator's settings program of the same folder; it asks for the access code first.
cat >"$dir/run-admin.sh" <<'LAUNCHER'
#!/bin/sh
# Starts the settings program (VelanoAdmin) of this demo folder. The access code is 7259
# until it is changed on the page "Ogólne".
here=$(cd "$(dirname "$0")" && pwd)
export VELANO_HOME="$here"
exec "$here/VelanoAdmin" "$@"
LAUNCHER
chmod +x "$dir/run-admin.sh"

cat <<EOF2

The demo installation is ready in $dir:
  programs        $dir/Velano, VelanoAdmin, kvDoIt, kvsign, velano-tool
  settings        $dir/config.ini
  sample patterns $dir/FRAMES (thumbnails in FRAMES/thumb)
  printed sheets  $dir/prints (PDF)
  daily log       $dir/logs
Start the booth again with $dir/run-velano.sh; leave it through the top-left corner.
Change the settings with $dir/run-admin.sh (access code 7259).
EOF2

if [ ! -x "$dir/Velano" ]; then
  msg="the booth program $dir/Velano is missing: this build has no Velano target yet"
  if ((start)); then
    echo "demo.sh: $msg" >&2
    exit 1
  fi
  echo "Note: $msg."
  exit 0
fi
((start)) || exit 0
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: no display to show the booth on; run it from a desktop session, or pass --no-start" >&2
  exit 1
fi
exec "$dir/run-velano.sh"
