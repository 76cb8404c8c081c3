#!/usr/bin/env bash
# Starts the program's main job: the desktop program Kitloom (needs a display, or
# QT_QPA_PLATFORM=offscreen). Built without the desktop program (KITLOOM_BUILD_GUI=OFF),
# it falls back to the command-line road of one swap (scripts/demo.sh).
set -euo pipefail
build_dir=${1:-build}
if [ -x "$build_dir/src/gui/app/Kitloom" ]; then
  exec "$build_dir/src/gui/app/Kitloom"
fi
exec "$(dirname "$0")/demo.sh" "$build_dir"
