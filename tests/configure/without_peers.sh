#!/bin/sh
# Configures and builds the window and the report in a tree of their own
# with every peer filler left out, as on a machine without Cairo, Qt,
# FreeType, libart or stb_truetype, and checks that the report knows only
# the fillers without a library of their own (AGG as it is and clipped, and
# the accumulation filler and the exact reference) and runs.
# usage: without_peers.sh SOURCE_DIR WORK_DIR
set -eu
src=$1
work=$2
# No optimisation, and one unity source per library: the programs only have
# to build, link and answer, and so they build in a fraction of the time.
cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=None -DCMAKE_UNITY_BUILD=ON \
    -DAGG_PERF_SKIP_FILLERS="cairo;qt;freetype;libart;stb" \
    -DAGG_PERF_BUILD_TESTS=OFF -DAGG_PERF_BUILD_BENCH=OFF >"$work.configure.log" 2>&1 ||
    { cat "$work.configure.log"; exit 1; }
grep -q "Fillers built: agg, agg-clip, accum, exact$" "$work.configure.log" ||
    { echo "configure did not say which fillers were found:"; cat "$work.configure.log"; exit 1; }
cmake --build "$work" --parallel 2 --target agg_perf_test agg_perf_report -- --no-print-directory >/dev/null
for lib in cairo Qt5 freetype libart; do
    if ldd "$work/agg_perf_report" "$work/agg_perf_test" | grep -q "$lib"; then
        echo "a program links $lib"; exit 1
    fi
done
listed=$("$work/agg_perf_report" --list-fillers)
[ "$(echo "$listed" | cut -d' ' -f1 | tr '\n' ' ')" = "agg agg-clip accum exact " ] ||
    { echo "unexpected filler list: $listed"; exit 1; }
status=0
"$work/agg_perf_report" --fillers cairo 2>"$work.err" || status=$?
[ "$status" -eq 2 ] && grep -q "choose from agg, agg-clip, accum, exact)" "$work.err" ||
    { echo "--fillers cairo: exit $status, $(cat "$work.err")"; exit 1; }
"$work/agg_perf_report" --iterations 1 --no-accuracy | grep -q "^AGG filler: QT Polygon 3 n/z fill "
echo "ok: window and report built without peers; the report lists agg, agg-clip, accum and exact"
