#!/bin/sh
# Builds the named targets with one line of output; the build's own lines go
# to BUILD_DIR/run-build.log and are shown (the last 40) only when it fails.
# Usage: build-quiet.sh BUILD_DIR JOBS TARGET...
set -eu
build_dir=$1
jobs=$2
shift 2
log=$build_dir/run-build.log
echo "make run: building $*"
if ! cmake --build "$build_dir" -j "$jobs" --target "$@" -- --no-print-directory >"$log" 2>&1; then
    echo "make run: the build failed; the last lines of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
fi
