#!/usr/bin/env bash
# The road of one swap, from the command line: a made-up "Winning Eleven 2000 J-League"
# image, Jubilo Iwata's shirts written over Gamba Osaka's, \BIN\TEX_11.BIN before and after.
set -euo pipefail
build_dir=${1:-build}
cli="$build_dir/cli/kitloom-cli"
work=$(mktemp -d "${TMPDIR:-/tmp}/kitloom-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
image="$work/WE2000 J-League.BIN"

step() { printf '\n== %s\n' "$*"; }
show() { printf '%s: %s bytes, sha256 %s\n' "$2" "$(stat -c %s "$1")" "$(sha256sum "$1" | cut -d' ' -f1)"; od -A x -t x1 -N 32 "$1"; }

step "Make a sample image (sparse, $(( 460683888 / 1048576 )) MiB)"
"$cli" make-sample-image --game "Winning Eleven 2000 J-League" "$image"

step "Check it as the main window would"
"$cli" check-image "Winning Eleven 2000 J-League" "$image"

step "Teams 8 and 11"
"$cli" teams 1 | sed -n '9p;12p'

"$cli" extract "$image" '\BIN\TEX_08.BIN' "$work/jubilo.bin" >/dev/null
"$cli" extract "$image" '\BIN\TEX_11.BIN' "$work/gamba-before.bin" >/dev/null
step "Before"
show "$work/jubilo.bin" '\BIN\TEX_08.BIN (Jubilo Iwata)'
show "$work/gamba-before.bin" '\BIN\TEX_11.BIN (Gamba Osaka)'

step "Swap Jubilo Iwata over Gamba Osaka"
"$cli" swap --game "Winning Eleven 2000 J-League" --image "$image" \
    --read "Jubilo Iwata" --overwrite "Gamba Osaka" --yes

"$cli" extract "$image" '\BIN\TEX_11.BIN' "$work/gamba-after.bin" >/dev/null
step "After"
show "$work/gamba-after.bin" '\BIN\TEX_11.BIN (Gamba Osaka)'
if cmp -s "$work/jubilo.bin" "$work/gamba-after.bin"; then
    echo "Gamba Osaka now wears Jubilo Iwata's shirts."
else
    echo "The swap did not give the expected file." >&2
    exit 1
fi
