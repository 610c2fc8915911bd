#!/bin/sh
# How far the report's figures move between runs on this machine, and
# whether its 95 % intervals hold: runs the report RUNS times in a row
# (default 3), each with --rounds 5 and every filler this build has, then
# prints per filler and test the spread of the medians and ratios over the
# runs, and how often one run's median (ratio) lies inside another run's
# interval. Five rounds give intervals of 93.8 % coverage; as the other
# run's median wanders too, honest intervals hold roughly four in five of
# them (more, as the whole range of five is wide); far fewer means the
# machine's noise moves slower than one run and the intervals are too
# narrow for it. Ends with Google Benchmark's compare.py on the first and
# last run when it and scipy are installed. Slow: several minutes.
#
# usage: sh scripts/noise-check.sh [BUILD_DIR] [report options]
#   e.g. RUNS=3 sh scripts/noise-check.sh build --iterations 50
# Later options override the defaults (--fillers, --rounds 5).
set -eu
build_dir=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build_dir=$1
    shift
fi
report=$build_dir/agg_perf_report
[ -x "$report" ] || { echo "noise-check: no $report; build first (make build)" >&2; exit 2; }
runs=${RUNS:-3}
work=$(mktemp -d /tmp/noise-check.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
fillers=$("$report" --list-fillers | awk '{ printf "%s%s", sep, $1; sep = "," }')

i=1
while [ "$i" -le "$runs" ]; do
    echo "noise-check: run $i of $runs: $report --fillers $fillers --rounds 5 $*" >&2
    "$report" --fillers "$fillers" --rounds 5 "$@" --json "$work/run$i.json" \
        >"$work/run$i.txt"
    i=$((i + 1))
done

python3 - "$work" "$runs" <<'PY'
import re, sys
work, runs = sys.argv[1], int(sys.argv[2])
row = re.compile(r"^(?P<test>.+?)  (?P<filler>\S.*?)\s+(?P<m>[0-9.]+)\s+(?P<lo>[0-9.]+) \.\. (?P<hi>[0-9.]+)"
                 r"(?:\s+x\s*(?P<r>[0-9.]+)(?:\s+(?P<rlo>[0-9.]+) \.\. (?P<rhi>[0-9.]+))?)?")

def table(path):
    """(test, filler) -> (median, low, high, ratio, ratio low, ratio high) from the interval table."""
    rows, inside = {}, False
    for line in open(path):
        if line.startswith("intervals from the medians"):
            inside = True
            continue
        if not inside or line.startswith("test "):
            continue
        m = row.match(line.rstrip("\n"))
        if m:
            f = lambda k: float(m.group(k)) if m.group(k) else None
            rows[(m.group("test").strip(), m.group("filler").strip())] = (
                f("m"), f("lo"), f("hi"), f("r"), f("rlo"), f("rhi"), "noisy" in line)
    return rows

tables = [table("%s/run%d.txt" % (work, i + 1)) for i in range(runs)]
keys = list(tables[0])
held = {"median": [0, 0], "ratio": [0, 0]}
print("%-22s %-16s %12s %8s %10s %8s %6s" % ("test", "filler", "median ms", "spread", "ratio", "spread", "noisy"))
for k in keys:
    rs = [t[k] for t in tables if k in t]
    medians = [r[0] for r in rs]
    ratios = [r[3] for r in rs if r[3] is not None]
    for a in rs:
        for b in rs:
            if a is b:
                continue
            held["median"][0] += a[1] <= b[0] <= a[2]
            held["median"][1] += 1
            if a[4] is not None and b[3] is not None:
                held["ratio"][0] += a[4] <= b[3] <= a[5]
                held["ratio"][1] += 1
    spread = lambda v: "%7.1f%%" % (100 * (max(v) / min(v) - 1)) if v and min(v) > 0 else "       -"
    print("%-22s %-16s %12.4f %8s %10s %8s %3d/%d" % (
        k[0], k[1], sorted(medians)[len(medians) // 2], spread(medians),
        "%.3f" % sorted(ratios)[len(ratios) // 2] if ratios else "-",
        spread(ratios) if ratios and max(ratios) != 1 else "       -",
        sum(r[6] for r in rs), len(rs)))
print()
print("spread: largest over smallest of the %d runs, minus 1; noisy: runs that marked the row" % runs)
for what, (n, total) in held.items():
    if total:
        print("%s inside another run's interval: %d of %d (%.0f%%)" % (what, n, total, 100.0 * n / total))
PY

compare=/usr/share/benchmark/compare.py
for python in python3 /usr/bin/python3; do
    if [ -r "$compare" ] && "$python" -c 'import scipy' 2>/dev/null; then
        echo
        echo "compare.py, first run against run $runs (U test over the rounds):"
        "$python" "$compare" --no-color benchmarks "$work/run1.json" "$work/run$runs.json" |
            grep -E '_pvalue|_median ' || true
        exit 0
    fi
done
echo "noise-check: compare.py or scipy missing (sh scripts/install-deps.sh installs both)" >&2
