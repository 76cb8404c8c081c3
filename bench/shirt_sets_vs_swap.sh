#!/usr/bin/env bash
# kitloom-cli apply-shirts of a set of all 105 ISSPro Evolution 2 teams against one single-file
# insertion (swap --custom of one team) and against 105 of them in a row, on the ~700 MB
# sample image in the page cache: each whole command's wall time (median of RUNS, run in turn)
# and peak resident memory, as /usr/bin/time reports them. Every run changes every team: the
# runs alternate between two sets that differ in each file. Then export-shirts of the 105
# teams, with the bytes it read (rchar) beside those of reading the whole image once.
#   bench/shirt_sets_vs_swap.sh [BUILD_DIR]     RUNS=5  IMAGE=BUILD_DIR/kitloom-sets-bench.bin
# The image lies in the build folder by default: on a disk, where flushing costs what it costs
# a user (a temporary folder in memory would make every flush free).
set -euo pipefail
build_dir=${1:-build}
runs=${RUNS:-5}
image=${IMAGE:-$build_dir/kitloom-sets-bench.bin}
cli="$build_dir/cli/kitloom-cli"
game=3
work=$(mktemp -d "$(dirname "$image")/kitloom-sets-bench.XXXXXX")
timing="$work/time"
trap 'rm -rf "$work"' EXIT

[ -f "$image" ] || "$cli" make-sample-image --game "$game" --yes "$image" > /dev/null
cat "$image" > /dev/null  # into the page cache

# Set A: the shirts as the image holds them; set B: every file with its last byte changed
# (the header stays, so no question is asked).
"$cli" export-shirts --game "$game" --image "$image" --to "$work/A" > /dev/null 2>&1
cp -r "$work/A" "$work/B"
for file in "$work"/B/TEX_*.BIN; do
  size=$(stat -c %s "$file")
  last=$(od -An -tu1 -j $((size - 1)) -N1 "$file" | tr -d ' ')
  printf "\\$(printf '%03o' $(( (last ^ 0xA5) & 0xFF )))" | dd of="$file" bs=1 seek=$((size - 1)) conv=notrunc status=none
done
teams=$(ls "$work"/B/TEX_*.BIN | wc -l)

# One run of a command: "wall-seconds peak-KB" on stdout; its own output is thrown away.
# time's own wall figure has 10 ms steps, too coarse for a single insertion: the wall time is
# taken around it in nanoseconds.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$timing" "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  printf '%s %s\n' "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')" "$(tail -n 1 "$timing")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
report() {
  local name=$1; shift
  printf '%-34s wall %ss (median of %s)  peak %s KB\n' "$name" \
    "$(printf '%s\n' "$@" | cut -d' ' -f1 | median)" "$runs" "$(printf '%s\n' "$@" | cut -d' ' -f2 | median)"
}
every_team_by_swap() {
  for file in "$1"/TEX_*.BIN; do
    name=$(basename "$file" .BIN)
    "$cli" swap --game "$game" --image "$image" --custom "$file" --overwrite "$((16#${name#TEX_}))" --yes || return 1
  done
}
export -f every_team_by_swap
export cli game image

apply_runs=() swap_runs=() many_runs=()
for run in $(seq "$runs"); do
  set_now=$([ $((run % 2)) -eq 1 ] && echo B || echo A)
  apply_runs+=("$(measure "$cli" apply-shirts --game "$game" --image "$image" --from "$work/$set_now" --yes)")
  swap_runs+=("$(measure "$cli" swap --game "$game" --image "$image" --custom "$work/$set_now/TEX_05.BIN" --overwrite 5 --yes)")
done
# 105 processes a run: fewer runs of it.
for run in $(seq $(( (runs + 1) / 2 ))); do
  set_now=$([ $((run % 2)) -eq 1 ] && echo A || echo B)
  many_runs+=("$(measure bash -c "every_team_by_swap '$work/$set_now'")")
done
echo "$image: $(stat -c %s "$image") bytes, $teams teams in the set"
report "apply-shirts ($teams teams)" "${apply_runs[@]}"
report "swap --custom (1 team)" "${swap_runs[@]}"
runs=${#many_runs[@]} report "swap --custom x $teams (in a row)" "${many_runs[@]}"
apply=$(printf '%s\n' "${apply_runs[@]}" | cut -d' ' -f1 | median)
one=$(printf '%s\n' "${swap_runs[@]}" | cut -d' ' -f1 | median)
many=$(printf '%s\n' "${many_runs[@]}" | cut -d' ' -f1 | median)
awk -v a="$apply" -v o="$one" -v m="$many" 'BEGIN {
  printf "apply-shirts / one swap: %.2f   apply-shirts / %s swaps: %.3f\n", (o > 0 ? a / o : 0), "105", (m > 0 ? a / m : 0) }'

# Bytes read, counted by the kernel for the shell and the command it waited for.
read_bytes() { bash -c "$* > /dev/null 2>&1; grep '^rchar' /proc/\$\$/io | cut -d' ' -f2"; }
export_runs=()
for _ in $(seq "$runs"); do
  rm -rf "$work/out"
  export_runs+=("$(measure "$cli" export-shirts --game "$game" --image "$image" --to "$work/out")")
done
report "export-shirts ($teams teams)" "${export_runs[@]}"
rm -rf "$work/out"
printf 'bytes read: export-shirts %s, cat of the image %s, the set %s\n' \
  "$(read_bytes "$cli" export-shirts --game "$game" --image "$image" --to "$work/out")" \
  "$(read_bytes cat "$image")" "$(cat "$work"/A/TEX_*.BIN | wc -c)"
