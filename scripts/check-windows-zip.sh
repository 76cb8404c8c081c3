#!/usr/bin/env bash
# The Windows zip as a user gets it (`make test-windows`, after `make windows-release`):
#  - every program and library in it needs no DLL but Windows' own and the zip's
#    (objdump -p);
#  - unpacked into a folder whose name has spaces and non-ASCII letters, both programs
#    start from there under Wine on a virtual X display and each swaps a sample image:
#    kitloom-cli.exe from the command line, Kitloom through its window (the window probe,
#    put beside it for the run), and both images come out alike (and as the Linux swap
#    makes them, when there is a Linux build); Kitloom.exe itself opens "Kitloom 1.7" (the
#    version the build takes);
#  - the same once more from a folder that cannot be written to, where the swaps work in
#    a private folder of the user's temporary folder;
#  - nothing outside the unpacked folder and the images changed (the test's own folder
#    and the Wine user's folders, its temporary folder included).
#
# Usage: check-windows-zip.sh ZIP WINDOW_PROBE [LINUX_CLI]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
title=$("$here/scripts/window-title.sh")
zip=$(realpath "$1") probe=$(realpath "$2") linux=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/kitloom-zip.XXXXXX")
export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine-prefix-x11}
readonly_folder=
finish() {
  [ -n "$readonly_folder" ] && { chattr -R -i "$readonly_folder" 2>/dev/null; chmod -R u+w "$readonly_folder"; }
  timeout 20 wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
wine_x11() { timeout 300 "$here/scripts/with-xvfb.sh" "$here/scripts/wine.sh" "$@"; }

# 1. Only Windows' own DLLs and the zip's. Windows' own: those every Windows has.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|uxtheme|dwmapi|imm32|winmm|version|ws2_32|shlwapi|setupapi|netapi32|userenv|wtsapi32|mpr|crypt32|bcrypt|authz|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|dxguid|opengl32|msvcrt|ntdll|shcore|secur32|iphlpapi|rpcrt4|winspool\.drv|api-ms-win-[a-z0-9-]+)\.dll$'
unzip -q "$zip" -d "$work/listing"
in_zip=$(cd "$work/listing" && find . -type f -iname '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z')
while IFS= read -r -d '' binary; do
  while read -r dll; do
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    if ! grep -qxF "$lower" <<<"$in_zip" && ! [[ $lower =~ $system_dlls ]]; then
      fail "${binary#"$work/listing/"} needs $dll, which is neither Windows' own nor in the zip"
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$work/listing" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
for needed in Kitloom.exe kitloom-cli.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt platforms/qwindows.dll \
              styles/qwindowsvistastyle.dll Qt/LGPL-3.txt Qt/SOURCE.txt; do
  [ -f "$work/listing/$needed" ] || fail "the zip holds no $needed"
done
extra=$(cd "$work/listing" && find . -type f | grep -viE '^\./(Kitloom\.exe|kitloom-cli\.exe|[A-Za-z0-9_+-]+\.dll|platforms/qwindows\.dll|styles/qwindowsvistastyle\.dll|README\.txt|LICENSE\.txt|THIRD-PARTY-NOTICES\.txt|Qt/.*)$')
[ -z "$extra" ] || fail "the zip holds more than Kitloom needs: $extra"
rm -rf "$work/listing"

# What must not change: this test's folder (but for the unpacked folders and the images)
# and the Wine user's folders, the temporary folder included.
# Files by name, size and time; folders by name (a file made and removed in a folder only
# moves the folder's time).
listing() { find . "$@" \( -type d -printf '%p/\n' \) -o -printf '%p %s %T@\n' | LC_ALL=C sort; }
snapshot() {
  (cd "$work" && listing -path './images' -prune -o -path './Kitloom*' -prune -o -name '*.log' -prune -o)
  (cd "$WINEPREFIX/drive_c/users" 2>/dev/null && listing)
}
folder_state() { (cd "$1" && listing); }

mkdir -p "$work/images"
# The prefix and a sample image, made before the first snapshot.
wine_x11 cmd /c exit >/dev/null 2>&1
unzip -q "$zip" -d "$work/maker"
wine_x11 "$work/maker/kitloom-cli.exe" make-sample-image --game 1 "$(winpath "$work/images/original.bin")" >/dev/null 2>&1 ||
  fail "kitloom-cli.exe make-sample-image failed"
rm -rf "$work/maker"
if [ -n "$linux" ] && [ -x "$linux" ]; then
  cp --sparse=always "$work/images/original.bin" "$work/images/linux.bin"
  "$linux" swap --game 1 --image "$work/images/linux.bin" --read "Jubilo Iwata" --overwrite "Gamba Osaka" --yes >/dev/null ||
    fail "the Linux swap failed"
else
  echo "no Linux build: the swaps are compared with each other only"
fi

# swap_with_both FOLDER NAME: both programs from FOLDER swap a copy of the sample each.
swap_with_both() {
  local folder=$1 name=$2
  cp --sparse=always "$work/images/original.bin" "$work/images/$name-cli.bin"
  cp --sparse=always "$work/images/original.bin" "$work/images/$name-window.bin"
  wine_x11 "$folder/kitloom-cli.exe" swap --game 1 --image "$(winpath "$work/images/$name-cli.bin")" \
    --read "Jubilo Iwata" --overwrite "Gamba Osaka" --yes >"$work/$name-cli.log" 2>&1 ||
    { sed "s/^/  [$name cli] /" "$work/$name-cli.log"; fail "$name: the kitloom-cli.exe swap failed"; }
  wine_x11 "$folder/kitloom_window_probe.exe" "$(winpath "$work/images/$name-window.bin")" 1 \
    "Jubilo Iwata" "Gamba Osaka" >"$work/$name-window.log" 2>&1 ||
    { sed "s/^/  [$name window] /" "$work/$name-window.log"; fail "$name: the swap through the window failed"; }
  grep -q 'file-dialog ' "$work/$name-window.log" || fail "$name: the platform's file dialog was not used"
  cmp -s "$work/images/$name-cli.bin" "$work/images/$name-window.bin" || fail "$name: the two programs' swaps differ"
  cmp -s "$work/images/original.bin" "$work/images/$name-cli.bin" && fail "$name: the image was not changed"
  if [ -f "$work/images/linux.bin" ]; then
    cmp -s "$work/images/linux.bin" "$work/images/$name-cli.bin" || fail "$name: the swap differs from the Linux swap"
  fi
  rm -f "$work/$name-cli.log" "$work/$name-window.log" "$work/images/$name-cli.bin" "$work/images/$name-window.bin"
}

# Kitloom.exe opens its window ("Kitloom 1.7", $title) from FOLDER; it is then ended.
opens_its_window() {
  local folder=$1
  timeout 120 "$here/scripts/with-xvfb.sh" bash -c '
    "$1" "$2" >/dev/null 2>&1 &
    for _ in $(seq 600); do
      xwininfo -root -tree 2>/dev/null | grep -qF "\"$3\"" && exit 0
      sleep 0.1
    done
    exit 1' _ "$here/scripts/wine.sh" "$folder/Kitloom.exe" "$title" || fail "Kitloom.exe did not open its window \"$title\" within a minute"
}

before=$(snapshot)

# 2. A folder whose name has spaces and non-ASCII letters.
folder="$work/Kitloom Équipe ñ"
unzip -q "$zip" -d "$folder"
unpacked=$(folder_state "$folder")
cp "$probe" "$folder/"
opens_its_window "$folder"
swap_with_both "$folder" named
rm "$folder/kitloom_window_probe.exe"
[ "$(folder_state "$folder")" = "$unpacked" ] || fail "the unpacked folder was left changed:
$(diff <(echo "$unpacked") <(folder_state "$folder"))"

# 3. A folder that cannot be written to: no Temp beside the program, a private folder.
folder="$work/Kitloom nur lesen ü"
unzip -q "$zip" -d "$folder"
cp "$probe" "$folder/"
readonly_folder=$folder
if [ "$(id -u)" -eq 0 ]; then chattr -R +i "$folder"; else chmod -R a-w "$folder"; fi
if touch "$folder/probe-write" 2>/dev/null; then
  fail "could not make $folder unwritable"
  rm -f "$folder/probe-write"
fi
opens_its_window "$folder"
swap_with_both "$folder" readonly

after=$(snapshot)
[ "$before" = "$after" ] || fail "something outside the unpacked folders and the images changed:
$(diff <(echo "$before") <(echo "$after"))"

[ $failures -eq 0 ] && echo "the zip works from a folder with spaces and non-ASCII letters and from one that cannot be written to"
exit $((failures > 0))
