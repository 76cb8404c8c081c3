#!/usr/bin/env bash
# Time from starting Kitloom to its main window shown, and the memory in use then.
# Runs the start-up probe build of the program (same code, reports and quits once the
# main window has been shown) on the offscreen platform a few times; prints the median.
#   bench/startup.sh [build-dir] [runs]
set -euo pipefail
build_dir=${1:-build}
runs=${2:-7}
probe="$build_dir/src/gui/app/kitloom_startup_probe"
if [ ! -x "$probe" ]; then
  echo "No $probe; build the target kitloom_startup_probe first." >&2
  exit 1
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
times=()
rss=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  out=$("$probe" 2>/dev/null)
  shown=$(awk '/^shown_ns/ {print $2}' <<< "$out")
  times+=($(( (shown - start) / 1000 )))
  rss+=("$(awk '/^rss_kb/ {print $2}' <<< "$out")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
t=$(median "${times[@]}")
m=$(median "${rss[@]}")
printf 'start to main window shown: %d.%03d ms (median of %d runs; goal < 300 ms)\n' $((t / 1000)) $((t % 1000)) "$runs"
printf 'resident memory once shown: %d.%d MB (goal < 60 MB)\n' $((m / 1024)) $(((m % 1024) * 10 / 1024))
