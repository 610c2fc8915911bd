#!/bin/sh
# Regenerates polygons/polygon_{1,2,3}_points.cpp from tools/gen_polygons.py.
# Deterministic: the output is byte for byte the committed files.
set -eu
cd "$(dirname "$0")/.."
exec python3 tools/gen_polygons.py --out polygons "$@"
