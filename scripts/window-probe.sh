#!/usr/bin/env bash
# The window probe's test: Kitloom for Windows, under Wine on a virtual X display, is
# driven through its window (tests/gui/window_probe_windows.cpp): it chooses a sample
# image in the platform's own file dialog, picks two teams, presses Proceed and Yes. The
# image must come out byte for byte as the Linux kitloom-cli's swap makes it, and the work
# folder must behave as the core tests say: "Temp" beside the program, used and removed;
# where a file called Temp stands in its way, a private folder in the user's temporary
# folder, removed afterwards.
#
# Usage: window-probe.sh LINUX_CLI WINDOW_PROBE
# Exit status 77 (skipped) when the Linux build, Wine or Xvfb is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
title=$("$here/scripts/window-title.sh")
linux=$1 probe=$2
if [ ! -x "$linux" ]; then echo "no Linux build at $linux (make build): skipped"; exit 77; fi
for tool in Xvfb wineserver; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# The program in a folder of its own, with what it loads beside it, as in the zip.
program=$work/program
mkdir -p "$program"
probe_dir=$(dirname "$probe")
cp -l "$probe" "$probe_dir"/*.dll "$program/" 2>/dev/null || cp "$probe" "$probe_dir"/*.dll "$program/"
cp -R "$probe_dir/platforms" "$probe_dir/styles" "$program/"
probe_exe=$program/$(basename "$probe")

export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine-prefix-x11}
user_temp() { find "$WINEPREFIX/drive_c/users" -mindepth 4 -maxdepth 4 -path '*/AppData/Local/Temp' 2>/dev/null | head -n 1; }

"$linux" make-sample-image --game 1 "$work/original.bin" >/dev/null || { echo "make-sample-image failed"; exit 1; }
cp --sparse=always "$work/original.bin" "$work/linux.bin"
"$linux" swap --game 1 --image "$work/linux.bin" --read "Jubilo Iwata" --overwrite "Gamba Osaka" --yes >/dev/null ||
  { echo "the Linux swap failed"; exit 1; }

# run NAME: one probe run on a fresh copy of the image; its report goes to NAME.log.
run() {
  local name=$1
  cp --sparse=always "$work/original.bin" "$work/$name.bin"
  timeout 300 "$here/scripts/with-xvfb.sh" "$here/scripts/wine.sh" "$probe_exe" "$(winpath "$work/$name.bin")" 1 \
    "Jubilo Iwata" "Gamba Osaka" 2>&1 | tr -d '\r' >"$work/$name.log"
  local status=${PIPESTATUS[0]}
  sed "s/^/  [$name] /" "$work/$name.log"
  [ $status -eq 0 ] || fail "$name: the probe ended with status $status"
  grep -qxF "window $title" "$work/$name.log" || fail "$name: no window \"$title\""
  grep -q '^file-dialog ' "$work/$name.log" || fail "$name: the platform's file dialog was not used"
  grep -q '^message.*Editing successful!' "$work/$name.log" || fail "$name: no \"Editing successful!\""
  cmp -s "$work/linux.bin" "$work/$name.bin" || fail "$name: the image differs from the Linux swap's"
  [ ! -e "$work/$name.bin.kitloom-journal" ] || fail "$name: the journal was left beside the image"
}

# Temp beside the program: made, used and removed.
run beside
[ ! -e "$program/Temp" ] || fail "beside: Temp is left beside the program"

# A file called Temp beside the program: the swap goes to a private folder and removes it.
printf 'mine' >"$program/Temp"
temp_before=$(ls -A "$(user_temp)" 2>/dev/null)
run private
[ "$(cat "$program/Temp")" = mine ] || fail "private: the file called Temp was changed"
[ "$(ls -A "$(user_temp)" 2>/dev/null)" = "$temp_before" ] || fail "private: something was left in the user's temporary folder"
rm -f "$program/Temp"

[ $failures -eq 0 ] && echo "the window probe swapped as Linux does, with Temp beside the program and without"
exit $((failures > 0))
