#!/bin/sh
# The committed data sets are exactly what the generator writes.
set -eu
src=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$src/tools/gen_polygons.py" --out "$out"
status=0
for n in 1 2 3; do
    if ! cmp "$src/polygons/polygon_${n}_points.cpp" "$out/polygon_${n}_points.cpp"; then
        status=1
    fi
done
exit $status
