#!/bin/sh
# Runs the report into a fresh folder, once per name, for the tests that then
# read what it wrote. In the arguments, {out} stands for the folder and
# {name} for the run's name; each run's standard output goes to
# {out}/{name}.txt. Fails with the first run that fails.
# usage: report_runs.sh OUT_DIR "NAME..." REPORT [ARGS...]
set -eu
out=$1
names=$2
report=$3
shift 3
rm -rf "$out"
mkdir -p "$out"

run_one() {
    name=$1
    shift
    # Rebuilds the argument list with the placeholders filled in.
    for arg do
        shift
        set -- "$@" "$(printf '%s' "$arg" | sed "s|{out}|$out|g; s|{name}|$name|g")"
    done
    "$report" "$@" >"$out/$name.txt"
}

for name in $names; do
    run_one "$name" "$@"
done
