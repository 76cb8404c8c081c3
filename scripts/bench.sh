#!/usr/bin/env bash
# Every measurement: the disc, composer and health benchmarks and the desktop program's start-up.
set -euo pipefail
build_dir=${1:-build}
# The start-up probe is built for measuring only, and only with the desktop program.
if grep -q '^KITLOOM_BUILD_GUI:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null; then
  cmake --build "$build_dir" --target kitloom_startup_probe
fi
for bench in disc composer health; do
  if [ -x "$build_dir/bench/${bench}_bench" ]; then
    echo "== ${bench}_bench"
    "$build_dir/bench/${bench}_bench"
  fi
done
if [ -x "$build_dir/src/gui/app/kitloom_startup_probe" ]; then
  echo "== start-up"
  "$(dirname "$0")/../bench/startup.sh" "$build_dir"
fi
