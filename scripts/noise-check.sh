#!/bin/sh
# How far the report's ratios move when other work shares the machine: runs
# the report three times, each with --rounds 5 --fillers agg,cairo,freetype
# (override with later options): on a quiet machine, beside one CPU-bound
# competitor, and beside two (every core of a 2-core machine busy, as during
# a parallel build). Prints each test's ratio to AGG in every run, on the
# wall clock and on the thread CPU clock, and its drift from the quiet run,
# then checks the goals: beside one competitor the wall-clock ratios stay
# within 5 % of the quiet run's, beside two the CPU-time ratios do.
# A competitor is a shell busy loop, killed when its run ends. Slow: three
# full five-round runs (use --iterations to shorten them, e.g. 50).
#
# usage: sh scripts/noise-check.sh [BUILD_DIR] [report options]
set -eu
build_dir=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build_dir=$1
    shift
fi
report=$build_dir/agg_perf_report
[ -x "$report" ] || { echo "noise-check: no $report; build first (make build)" >&2; exit 2; }
work=$(mktemp -d /tmp/noise-check.XXXXXX)
competitors=""
stop_competitors() {
    for pid in $competitors; do kill "$pid" 2>/dev/null || true; done
    competitors=""
}
trap 'stop_competitors; rm -rf "$work"' EXIT INT TERM

for busy in 0 1 2; do
    i=0
    while [ "$i" -lt "$busy" ]; do
        sh -c 'while :; do :; done' &
        competitors="$competitors $!"
        i=$((i + 1))
    done
    echo "noise-check: $busy competitor(s): $report --rounds 5 --fillers agg,cairo,freetype --no-accuracy $*" >&2
    "$report" --rounds 5 --fillers agg,cairo,freetype --no-accuracy "$@" \
        --json "$work/busy$busy.json" --quiet
    stop_competitors
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]

def medians(path):
    """(filler, test) -> (wall ms, cpu ms) of the pooled medians."""
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
            filler, test = b["run_name"].split("/", 1)
            out[(filler, test)] = (b["real_time"], b["cpu_time"])
    return out

runs = [medians("%s/busy%d.json" % (work, n)) for n in range(3)]
reference = "AGG filler"
tests = sorted({t for (_, t) in runs[0]})
fillers = sorted({f for (f, _) in runs[0] if f != reference})
print("ratio to %s per run (quiet, 1 competitor, 2 competitors) and drift from quiet" % reference)
print("%-22s %-16s %-5s %8s %8s %8s %8s %8s" % ("test", "filler", "clock", "quiet", "1 busy",
                                                 "2 busy", "drift 1", "drift 2"))
worst = {("wall", 1): 0.0, ("cpu", 2): 0.0, ("wall", 2): 0.0, ("cpu", 1): 0.0}
for t in tests:
    for f in fillers:
        for c, clock in enumerate(("wall", "cpu")):
            r = [run[(f, t)][c] / run[(reference, t)][c] for run in runs]
            d = [r[n] / r[0] - 1 for n in (1, 2)]
            for n in (1, 2):
                worst[(clock, n)] = max(worst[(clock, n)], abs(d[n - 1]))
            print("%-22s %-16s %-5s %8.3f %8.3f %8.3f %+7.1f%% %+7.1f%%" % (
                t, f, clock, r[0], r[1], r[2], 100 * d[0], 100 * d[1]))
print()
for (clock, n), goal in ((("wall", 1), True), (("cpu", 2), True), (("wall", 2), False),
                         (("cpu", 1), False)):
    print("largest drift, %s clock, %d competitor(s): %.1f%%%s" % (
        clock, n, 100 * worst[(clock, n)],
        (" (goal 5%: " + ("met" if worst[(clock, n)] <= 0.05 else "missed") + ")") if goal else ""))
PY
