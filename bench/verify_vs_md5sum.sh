#!/usr/bin/env bash
# kitloom-cli verify against md5sum on the same image of about 700 MB, with the image in the
# page cache: each command's wall time (median of RUNS, the two run in turn) and its peak
# resident memory, as /usr/bin/time reports them. Then the same image with STALE sectors
# patched without new codes: verify, and repair --yes mending them (each repair finds the
# sectors patched anew).
#   bench/verify_vs_md5sum.sh [BUILD_DIR]     RUNS=5  IMAGE=/tmp/kitloom-verify-bench.bin  MB=700  STALE=1000
# The image is written once by make_verify_image (a sound image: a small file system, then
# Form 1 sectors, the dearest to check) and kept for the next call.
set -euo pipefail
build_dir=${1:-build}
runs=${RUNS:-5}
megabytes=${MB:-700}
stale=${STALE:-1000}
image=${IMAGE:-${TMPDIR:-/tmp}/kitloom-verify-bench.bin}
cli="$build_dir/cli/kitloom-cli"
timing=$(mktemp "${TMPDIR:-/tmp}/kitloom-verify-time.XXXXXX")
trap 'rm -f "$timing"' EXIT

if [ ! -f "$image" ]; then
  echo "writing $image ($megabytes MB)"
  "$build_dir/bench/make_verify_image" "$image" "$megabytes"
fi
cat "$image" > /dev/null  # into the page cache

# One run of a command: "wall-seconds peak-KB" on stdout; its own output is thrown away.
# time puts a line of its own before the figures when the command exits non-zero (verify
# of a damaged image does), so only the last line is taken.
measure() {
  /usr/bin/time -f '%e %M' -o "$timing" "$@" > /dev/null 2>&1
  tail -n 1 "$timing"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

verify_runs=() md5_runs=()
for _ in $(seq "$runs"); do
  verify_runs+=("$(measure "$cli" verify "$image")")
  md5_runs+=("$(measure md5sum "$image")")
done
report() {
  local name=$1; shift
  printf '%-22s wall %ss (median of %s)  peak %s KB\n' "$name" \
    "$(printf '%s\n' "$@" | cut -d' ' -f1 | median)" "$runs" "$(printf '%s\n' "$@" | cut -d' ' -f2 | median)"
}
echo "$image: $(stat -c %s "$image") bytes"
report "kitloom-cli verify" "${verify_runs[@]}"
report "md5sum" "${md5_runs[@]}"

if [ "$stale" -gt 0 ]; then
  bad_verify_runs=() repair_runs=()
  for _ in $(seq "$runs"); do
    "$build_dir/bench/make_verify_image" --stale "$image" "$stale"
    bad_verify_runs+=("$(measure "$cli" verify "$image")")
    repair_runs+=("$(measure "$cli" repair --yes "$image")")
  done
  report "verify ($stale stale)" "${bad_verify_runs[@]}"
  report "repair ($stale stale)" "${repair_runs[@]}"
fi
