#!/bin/sh
# How far the report's ratios move when other work shares the machine: runs
# the report three times, each with --rounds 6 --fillers agg,cairo,freetype
# (override with later options): on a quiet machine, beside one CPU-bound
# competitor, and beside two (every core of a 2-core machine busy, as during
# a parallel build). Prints each test's ratio to AGG in every run, on the
# wall clock and on the thread CPU clock, and its drift from the quiet run,
# then checks the goals: beside one competitor the wall-clock ratios stay
# within 5 % of the quiet run's, beside two the CPU-time ratios do.
# The quiet run is made three times in a row, to tell how honest the
# intervals are: the share of paired ratios whose interval (95 % from six
# rounds) covers the ratios of the two other quiet runs, and whether each
# row that missed was marked noisy.
# A competitor is a shell busy loop, killed when its run ends. Slow: five
# full six-round runs (use --iterations to shorten them, e.g. 50).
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

for run in quiet0 quiet1 quiet2 busy1 busy2; do
    busy=${run#busy}
    [ "$busy" = "$run" ] && busy=0
    i=0
    while [ "$i" -lt "$busy" ]; do
        sh -c 'while :; do :; done' &
        competitors="$competitors $!"
        i=$((i + 1))
    done
    echo "noise-check: $run, $busy competitor(s): $report --rounds 6 --fillers agg,cairo,freetype --no-accuracy $*" >&2
    "$report" --rounds 6 --fillers agg,cairo,freetype --no-accuracy "$@" \
        --json "$work/$run.json" >"$work/$run.txt"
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

runs = [medians("%s/%s.json" % (work, n)) for n in ("quiet0", "busy1", "busy2")]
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

python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]

# A ratio row of the intervals table: test, filler, median, its interval,
# ratio, its interval, and the mark.
row = re.compile(r"^(.+?)\s{2,}(.+?)\s+[\d.]+\s+[\d.]+ \.\. [\d.]+\s+"
                 r"x\s*([\d.]+)\s+([\d.]+) \.\. ([\d.]+)(\s+noisy)?$")

def ratio_rows(path):
    """(test, filler) -> (ratio, low, high, noisy) of the intervals table."""
    out, in_table = {}, False
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("intervals from the medians of"):
            in_table = True
        elif in_table and not line:
            break
        elif in_table:
            m = row.match(line)
            if m:
                out[(m.group(1), m.group(2))] = (float(m.group(3)), float(m.group(4)),
                                                 float(m.group(5)), bool(m.group(6)))
    return out

quiet = [ratio_rows("%s/quiet%d.txt" % (work, n)) for n in range(3)]
keys = sorted(set(quiet[0]) & set(quiet[1]) & set(quiet[2]))
covered, missed = 0, []
for i in range(3):
    for key in keys:
        ratio, low, high, noisy = quiet[i][key]
        for j in range(3):
            if j == i:
                continue
            other = quiet[j][key][0]
            if low <= other <= high:
                covered += 1
            else:
                missed.append((i, j, key, low, high, other, noisy))
total = covered + len(missed)
print()
print("interval honesty over three quiet runs: %d of %d ratio intervals (%.0f%%) cover"
      % (covered, total, 100.0 * covered / total if total else 0.0))
print("the other quiet runs' ratios; missed, and whether the row was marked noisy:")
for i, j, (test, filler), low, high, other, noisy in missed:
    print("  run %d %-22s %-16s %.3f .. %.3f  run %d x%.3f  %s" % (
        i + 1, test, filler, low, high, j + 1, other, "noisy" if noisy else "not marked"))
marked = sum(1 for m in missed if m[6])
print("missed rows marked noisy: %d of %d" % (marked, len(missed)))
PY
