#!/usr/bin/env bash
# Runs a Windows program under Wine: CTest's emulator for the Windows build. The prefix
# lives in the build folder (WINEPREFIX may point elsewhere); its first start takes a few
# seconds. Debian's wine64 keeps its loader outside the command path.
#
# With KITLOOM_WINE_X11=1 the program gets the X display in DISPLAY (a virtual one, see
# scripts/with-xvfb.sh) and opens real windows; it then runs in a prefix of its own
# (wine-prefix-x11), since a prefix's desktop keeps the display it was first started with.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer: nothing here needs them, and their prompts would wait.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ "${KITLOOM_WINE_X11:-0}" = 1 ]; then
  export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine-prefix-x11}
  if [ -z "${DISPLAY:-}" ]; then
    echo "wine.sh: KITLOOM_WINE_X11=1 needs an X display in DISPLAY (scripts/with-xvfb.sh)" >&2
    exit 2
  fi
else
  export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine-prefix}
  # No desktop, no dialog boxes: a crash must end the test, not wait for a click.
  export DISPLAY=
fi
loader=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then loader=$candidate; break; fi
done
if [ -z "$loader" ]; then
  echo "wine.sh: no Wine loader found (install the Debian packages wine and wine64)" >&2
  exit 127
fi
exec "$loader" "$@"
