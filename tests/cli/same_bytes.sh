#!/usr/bin/env bash
# The Linux and the Windows kitloom-cli, the latter under Wine, run the same commands on
# the same inputs, each in a folder of its own: a sample image, TEX files taken from it
# and one made from them. Their exit status, standard output and standard error must
# agree (Windows ends its lines with CR LF; that alone may differ), and so must every file
# they made or changed, byte for byte. Names are given relative to the folder, so no
# message holds a path whose separators could differ.
#
# Usage: same_bytes.sh LINUX_CLI WINDOWS_CLI WINE_RUNNER
# Both builds register it: the Linux build with the Windows build's program, the Windows
# build with the Linux build's, so whichever is tested second compares the two.
# Exit status 77 (skipped) when the other build or Wine is missing.
set -uo pipefail
linux=$1 windows=$2 wine=$3

if [ ! -x "$linux" ]; then
  echo "no Linux build at $linux (make build): skipped"
  exit 77
fi
if [ ! -f "$windows" ]; then
  echo "no Windows build at $windows (make windows): skipped"
  exit 77
fi
if ! "$wine" --version >/dev/null 2>&1; then
  echo "no Wine to run $windows: skipped"
  exit 77
fi

# A first start makes Wine's prefix if there is none yet, and says so on stderr; that is
# not what the steps compare.
"$wine" "$windows" --version >/dev/null 2>&1 || true

# Each side runs in a folder of its own.
linux=$(realpath "$linux") windows=$(realpath "$windows") wine=$(realpath "$wine")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"
failures=0

# step NAME ARGUMENT...: runs the command on both sides and compares what they said.
step() {
  local name=$1
  shift
  (cd "$work/linux" && "$linux" "$@" >"$name.out" 2>"$name.err" </dev/null; echo $? >"$name.status")
  (cd "$work/windows" && "$wine" "$windows" "$@" >"$name.out" 2>"$name.err" </dev/null; echo $? >"$name.status")
  for part in status out err; do
    if ! diff <(tr -d '\r' <"$work/linux/$name.$part") <(tr -d '\r' <"$work/windows/$name.$part") >"$work/diff"; then
      echo "$name: the $part differs (< Linux, > Windows):"
      head -20 "$work/diff"
      failures=$((failures + 1))
    fi
  done
}

# same FILE...: the file on both sides, byte for byte.
same() {
  for file in "$@"; do
    if ! cmp "$work/linux/$file" "$work/windows/$file"; then
      echo "$file differs between Linux and Windows"
      failures=$((failures + 1))
    fi
  done
}

step games games
step teams teams 1
step make make-sample-image --game 1 sample.bin
same sample.bin
step check-image check-image 1 sample.bin
# The wrong game's size: a question with nobody at a terminal to answer it.
step check-image-other check-image 0 sample.bin
step ls ls sample.bin
step extract-08 extract sample.bin /BIN/TEX_08.BIN jubilo.tex
step extract-05 extract sample.bin /BIN/TEX_05.BIN kawasaki.tex
same jubilo.tex kawasaki.tex
step tex-info tex-info jubilo.tex
step insert insert sample.bin /BIN/TEX_11.BIN kawasaki.tex
same sample.bin
step swap swap --game 1 --image sample.bin --read "Jubilo Iwata" --overwrite 2 --yes
same sample.bin
step swap-custom swap --game 1 --image sample.bin --custom jubilo.tex --overwrite 3 --yes
same sample.bin
step compose compose --out new.tex --from jubilo.tex --slot mf-palette=kawasaki.tex:P1 --slot p2-texture=kawasaki.tex:P1 --yes
same new.tex
step compose-over compose --out new.tex --from kawasaki.tex --slot referee=jubilo.tex --yes
same new.tex
step check-tex check-tex new.tex
step compose-declined compose --out other.tex --from new.tex --no
step insert-composed insert sample.bin /BIN/TEX_04.BIN new.tex
same sample.bin
step extract-composed extract sample.bin /BIN/TEX_04.BIN back.tex
same back.tex
step verify verify --list sample.bin
step missing ls absent.bin

for side in linux windows; do
  find "$work/$side" -type f ! -name '*.out' ! -name '*.err' ! -name '*.status' -printf '%P\n' | sort >"$work/$side.files"
done
if ! diff "$work/linux.files" "$work/windows.files"; then
  echo "the two sides left different files (< Linux, > Windows)"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures differences between Linux and Windows"
  exit 1
fi
echo "Linux and Windows agree on every command, output and file"
