#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder, replays every file of
# their seed corpora (so a crash once found stays fixed), then runs each target for a
# short, bounded time. FUZZ_SECONDS sets that time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VELANO_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
CC=${FUZZ_CC:-clang-14} CXX=${FUZZ_CXX:-clang++-14} cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELANO_FUZZ=ON -DVELANO_BUILD_TESTS=OFF -DVELANO_BUILD_BENCH=OFF \
  -DVELANO_WITH_GPHOTO2=OFF -DVELANO_WITH_GSTREAMER=OFF -DVELANO_WITH_CUPS=OFF >/dev/null
cmake --build "$build" --target fuzz_all

# Crashing or hanging inputs land beside the build, never in the source tree.
artifacts="$build/artifacts"
mkdir -p "$artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  echo "== $target: replaying $(ls "$corpus" | wc -l) corpus files"
  "$build/fuzz/$target" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target-" "$corpus"
  echo "== $target: fuzzing for ${seconds}s"
  scratch=$(mktemp -d)
  log="$artifacts/$target.log"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$scratch" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    rm -rf "$scratch"
    echo "$target failed; the input is in $artifacts" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$log" || true
  rm -rf "$scratch"
done
