#!/bin/sh
# Opens the benchmark window, or says in one line why it cannot.
set -eu
build_dir=${1:-build}
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "make run: no X display reachable (DISPLAY='${DISPLAY:-}'); the benchmark window needs one" >&2
    exit 1
fi
exec "$build_dir/agg_perf_test"
