#!/bin/sh
# Configures and builds the window and the report in a tree of their own
# with every optional filler left out, as on a machine without their
# libraries, and checks that the report knows only the built-in fillers and
# runs. The two lists are the top CMakeLists' (semicolon-separated).
# usage: without_peers.sh SOURCE_DIR WORK_DIR BUILTIN_KEYS OPTIONAL_KEYS
set -eu
src=$1
work=$2
builtin=$(echo "$3" | tr ';' ' ')
optional=$(echo "$4" | tr ';' ' ')
# No optimisation, and one unity source per library: the programs only have
# to build, link and answer, and so they build in a fraction of the time.
cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=None -DCMAKE_UNITY_BUILD=ON \
    -DAGG_PERF_SKIP_FILLERS="$4" \
    -DAGG_PERF_BUILD_TESTS=OFF -DAGG_PERF_BUILD_BENCH=OFF >"$work.configure.log" 2>&1 ||
    { cat "$work.configure.log"; exit 1; }
said=$(echo "$builtin" | sed 's/ /, /g')
grep -q "Fillers built: $said\$" "$work.configure.log" ||
    { echo "configure did not say which fillers were found:"; cat "$work.configure.log"; exit 1; }
cmake --build "$work" --parallel 2 --target agg_perf_test agg_perf_report -- --no-print-directory >/dev/null
# A left-out filler's shared library (libcairo, libQt5Gui, libfreetype,
# libart_lgpl) must not be linked; its key is part of the library's name.
for key in $optional; do
    if ldd "$work/agg_perf_report" "$work/agg_perf_test" | grep -qi "$key"; then
        echo "a program links a library of $key"; exit 1
    fi
done
listed=$("$work/agg_perf_report" --list-fillers)
[ "$(echo "$listed" | cut -d' ' -f1 | tr '\n' ' ')" = "$builtin " ] ||
    { echo "unexpected filler list: $listed"; exit 1; }
first=${optional%% *}
status=0
"$work/agg_perf_report" --fillers "$first" 2>"$work.err" || status=$?
[ "$status" -eq 2 ] && grep -q "choose from $said)" "$work.err" ||
    { echo "--fillers $first: exit $status, $(cat "$work.err")"; exit 1; }
"$work/agg_perf_report" --iterations 1 --no-accuracy | grep -q "^AGG filler: QT Polygon 3 n/z fill "
echo "ok: window and report built without $optional; the report lists $builtin"
