#!/usr/bin/env bash
# The main window's title, "Kitloom MAJOR.MINOR", from the version the build takes
# (project() in CMakeLists.txt), for the scripts that look for the window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
sed -n 's/^project(Kitloom VERSION \([0-9]*\)\.\([0-9]*\)\..*/Kitloom \1.\2/p' "$here/CMakeLists.txt"
