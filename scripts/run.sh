#!/usr/bin/env bash
# Starts the program's main job. Until the desktop program exists this is the
# command-line road of one swap (scripts/demo.sh).
set -euo pipefail
build_dir=${1:-build}
if [ -x "$build_dir/src/shell/Kitloom" ]; then
  exec "$build_dir/src/shell/Kitloom"
fi
exec "$(dirname "$0")/demo.sh" "$build_dir"
