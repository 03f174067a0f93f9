#!/usr/bin/env bash
# The print path as whole processes against the libjpeg-turbo floor, side by side in one
# hyperfine run: four 24-megapixel shots on a four-slot 152 x 102 mm page at 300 dpi.
#
#   bench/print_floor.sh [BUILD_DIR] [extra hyperfine options...]
#
# floor        four `djpeg -scale 1/4` decodes of the shots and one `cjpeg -quality 95`
#              encode of a 1795 x 1204 page, one after the other
# compose      velano-tool compose of the page (decode, slots, overlay, one JPEG)
# kvDoIt       the print helper on a job file: compose, lay out, print to the virtual
#              printer (a PDF sheet), count
# The medians and their ratios to the floor are printed at the end (ROUNDS alternating
# rounds of RUNS runs each, default 5 x 4). The shots and the pattern are the ones
# velano_bench makes in the build folder.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
shift || true
command -v hyperfine >/dev/null || { echo "print_floor.sh: hyperfine is missing (scripts/setup.sh installs it)" >&2; exit 1; }

data=$build/bench/data
"$build/bench/velano_bench" --benchmark_filter='^$' >/dev/null # makes the shots and the pattern once
home=$data/home
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor's page: the composed page itself, as PPM.
export VELANO_HOME=$home VELANO_REGISTRY_DIR=$data/registry
shots=()
for k in 1 2 3 4; do shots+=(--shot "$home/tmp/shot$k.jpg"); done
"$build/tools/velano-tool" compose --pattern "$home/FRAMES/thumb/img1.jpg" "${shots[@]}" --out "$work/page.jpg" >/dev/null
djpeg -ppm "$work/page.jpg" >"$work/page.ppm"

# The print helper's installation: the same pattern and shots, the virtual printer.
helper=$work/helper
mkdir -p "$helper/tmp" "$helper/FRAMES" "$helper/prints"
cp "$home/config.ini" "$home/FRAMES/frame.png" "$helper/" 2>/dev/null || true
mv "$helper/frame.png" "$helper/FRAMES/"
printf '[Printer]\r\nVirtualFolder=prints\r\n' >>"$helper/config.ini"
cp "$build/printhelper/kvDoIt" "$helper/"
{
  printf '%s\r\n' "$helper/FRAMES/thumb/img1.jpg"
  for k in 1 2 3 4; do printf '%s\r\n' "$home/tmp/shot$k.jpg"; done
  for k in 5 6 7 8 9; do printf '\r\n'; done
  printf '0\r\n1\r\n%s\r\n' "$helper/arc/Img_print.jpg"
} >"$work/param.dat"

floor="djpeg -scale 1/4 $home/tmp/shot1.jpg >/dev/null && djpeg -scale 1/4 $home/tmp/shot2.jpg >/dev/null && \
djpeg -scale 1/4 $home/tmp/shot3.jpg >/dev/null && djpeg -scale 1/4 $home/tmp/shot4.jpg >/dev/null && \
cjpeg -quality 95 $work/page.ppm >/dev/null"
compose="$build/tools/velano-tool compose --pattern $home/FRAMES/thumb/img1.jpg ${shots[*]} --out $work/out.jpg >/dev/null"
kvdoit="VELANO_HOME=$helper VELANO_REGISTRY_DIR=$work/registry QT_QPA_PLATFORM=offscreen $helper/kvDoIt"

# hyperfine times one command after the other; on a shared machine the load moves in
# between, so the three are timed in alternating rounds and the medians taken over all.
rounds=${ROUNDS:-5}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for round in $(seq 1 "$rounds"); do
  hyperfine --warmup 1 --runs "${RUNS:-4}" --export-json "$work/round$round.json" --style basic "$@" \
    --command-name floor "$floor" \
    --command-name compose "$compose" \
    --command-name kvDoIt --prepare "cp $work/param.dat $helper/tmp/param.dat; rm -f $helper/prints/*" "$kvdoit" \
    >"$work/round$round.txt"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -q 'Drukarka status: 0' "$helper"/logs/*.txt || { echo "print_floor.sh: kvDoIt did not print" >&2; exit 1; }

python3 - "$work"/round*.json <<'PY'
import json, statistics, sys
times, cpu = {}, {}
for path in sys.argv[1:]:
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
        cpu.setdefault(result["command"], []).append(result["user"] + result["system"])
floor = statistics.median(times["floor"])
floor_cpu = statistics.median(cpu["floor"])
# On a shared machine the wall clock includes waiting for a core; the CPU time (user +
# system of every thread, hyperfine's mean of each round, the median over the rounds) is
# printed beside it.
print(f"\nMedians of {len(times['floor'])} runs each, as ratios to the floor of the same rounds:")
for name in ("floor", "compose", "kvDoIt"):
    median = statistics.median(times[name])
    used = statistics.median(cpu[name])
    print(f"  {name:8s} wall {median * 1000:7.1f} ms = {median / floor:.2f} x floor"
          f" | cpu {used * 1000:7.1f} ms = {used / floor_cpu:.2f} x floor")
PY
