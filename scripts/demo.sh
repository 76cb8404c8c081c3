#!/usr/bin/env bash
# The road of one swap, from the command line.
set -euo pipefail
build_dir=${1:-build}
cli="$build_dir/cli/kitloom-cli"
"$cli" --help
