#!/bin/sh
# Opens the benchmark window; with no reachable X display, runs the same
# benchmark headless through the report program instead, saying so.
# Arguments after the build folder go to the report (the window takes none).
set -eu
build_dir=${1:-build}
[ $# -gt 0 ] && shift
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "make run: no X display reachable (DISPLAY='${DISPLAY:-}'); running the headless report $build_dir/agg_perf_report instead" >&2
    exec "$build_dir/agg_perf_report" "$@"
fi
exec "$build_dir/agg_perf_test"
