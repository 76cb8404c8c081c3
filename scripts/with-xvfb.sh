#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, 1280 by 1024, 24 bits), for
# Windows programs under Wine that open real windows: scripts/wine.sh hands them the
# display, as KITLOOM_WINE_X11=1 (set here) asks. Afterwards every Wine process left in
# that prefix is ended and the display is closed. Exit status: the command's.
#   scripts/with-xvfb.sh scripts/wine.sh build-windows/src/gui/app/Kitloom.exe
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export KITLOOM_WINE_X11=1
export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine-prefix-x11}

ready=$(mktemp)
xvfb_pid=
finish() {
  # A program that hangs is not waited for: its prefix's Wine processes are ended.
  timeout 20 wineserver -k >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -f "$ready"
}
trap finish EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$ready" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$ready" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$ready" ]; then
  echo "with-xvfb.sh: the virtual X display did not start within 10 seconds" >&2
  exit 1
fi
export DISPLAY=:$(head -n 1 "$ready")

# A new prefix is made without a display first, with Wine's crash dialog turned off (a
# crash must end the run, not wait for a click) and its windows left unmanaged: with no
# window manager on the virtual display, Wine would otherwise wait a second or more for
# each window it hides.
if [ ! -f "$WINEPREFIX/kitloom-x11-ready" ]; then
  wine_setup() { DISPLAY= KITLOOM_WINE_X11=0 timeout 300 "$here/scripts/wine.sh" "$@" >/dev/null 2>&1; }
  wine_setup reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
  wine_setup reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
  timeout 60 wineserver -w >/dev/null 2>&1
  touch "$WINEPREFIX/kitloom-x11-ready"
fi

"$@"
