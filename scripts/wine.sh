#!/usr/bin/env bash
# Runs a Windows program under Wine: CTest's emulator for the Windows build. The prefix
# lives in the build folder (WINEPREFIX may point elsewhere); its first start takes a few
# seconds. Debian's wine64 keeps its loader outside the command path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop, no dialog boxes: a crash must end the test, not wait for a click.
export DISPLAY=
loader=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then loader=$candidate; break; fi
done
if [ -z "$loader" ]; then
  echo "wine.sh: no Wine loader found (install the Debian packages wine and wine64)" >&2
  exit 127
fi
exec "$loader" "$@"
