#!/usr/bin/env python3
"""Generates the three built-in polygon data sets as C++ sources.

Usage: gen_polygons.py [--out DIR] [--preview DIR] [--only N]

--preview writes a coarse PNG of each ring under both fill rules, for eyeballing.

Each file defines polygon_N_points and its size, polygon_N_vertex_count.
Deterministic: fixed seeds, standard library only, so running it again
rewrites polygons/polygon_N_points.cpp byte for byte.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen_polygons import common, polygon1, polygon2, polygon3  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'polygons'))
    ap.add_argument('--preview')
    ap.add_argument('--only', type=int)
    args = ap.parse_args()

    sets = [
        (1, polygon1, ['The word "goggled", hand-lettered in eleven closed pen strokes:',
                       '22 outlines chained through the first vertex.']),
        (2, polygon2, ['A thin band along a closed scribble crossing itself 21 times, each',
                       'four crossing edge pairs as polygon_stats counts them: its two',
                       'edges, chained through the first vertex.']),
        (3, polygon3, ['A wide band along a long free-hand scribble: one open pen stroke,',
                       'its outline one ring, cut flat where the pen started.']),
    ]
    for number, module, description in sets:
        if args.only and args.only != number:
            continue
        ring = module.build()
        name = 'polygon_%d_points' % number
        common.write_cpp(os.path.join(args.out, name + '.cpp'), name,
                         'polygon_%d_vertex_count' % number, ring, description)
        if args.preview:
            from gen_polygons import preview
            for rule in ('nz', 'eo'):
                preview.render(ring, os.path.join(args.preview, '%s_%s.png' % (name, rule)), rule)


if __name__ == '__main__':
    main()
