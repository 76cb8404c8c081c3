#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (address and undefined-behaviour checks on)
# and runs each target for FUZZ_SECONDS over its seeds, its kept findings and the corpus
# grown by earlier runs. A finding is written to BUILD/fuzz-artifacts/<target>/; copy it
# into fuzz/regressions/<target>/ once fixed, so the replay test keeps it.
#
# usage: fuzz/run.sh [BUILD_DIR]   env: FUZZ_SECONDS (60), FUZZ_TARGETS (all), JOBS
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
# name and longest input of every target, from the one list of them
list=$(sed -n 's/^KITLOOM_FUZZ_TARGET(\([a-z_]*\), *[A-Za-z]*, *\([0-9]*\)).*/\1 \2/p' fuzz/targets.inc)
[ -n "$list" ] || { echo "fuzz: no targets read from fuzz/targets.inc" >&2; exit 1; }
targets=${FUZZ_TARGETS:-$(echo "$list" | cut -d' ' -f1 | tr '\n' ' ')}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all

rm -rf "$build/fuzz-seeds"
"$build/fuzz/fuzz_make_seeds" "$build/fuzz-seeds"

max_len() {
  echo "$list" | awk -v name="$1" '$1 == name { print $2 }'
}

failed=()
for target in $targets; do
  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  inputs=("$corpus" "$build/fuzz-seeds/$target")
  [ -d "fuzz/regressions/$target" ] && inputs+=("fuzz/regressions/$target")
  echo "fuzz: $target for ${seconds}s"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len="$(max_len "$target")" -artifact_prefix="$artifacts/" -print_final_stats=1 \
       "${inputs[@]}" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$log" | sed 's/^/  /'
  else
    failed+=("$target")
    echo "fuzz: $target FAILED; the end of $log:" >&2
    grep -v '^#[0-9]' "$log" | tail -60 >&2
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in: ${failed[*]} (inputs under $build/fuzz-artifacts/)" >&2
  exit 1
fi
echo "fuzz: no findings"
