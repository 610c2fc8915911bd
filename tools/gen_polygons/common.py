"""Shared geometry for the polygon data set generator.

All geometry is done in Python floats (double precision); coordinates are
rounded to IEEE-754 single precision only when a data set is finished, with
f32(). Screen convention throughout: x to the right, y downwards, so the
"right-hand" normal of a direction (dx, dy) is (-dy, dx).
"""

import math
import struct

_F32 = struct.Struct('<f')


def f32(v):
    """Nearest 32-bit float, returned as a Python float."""
    return _F32.unpack(_F32.pack(v))[0]


def ulp32(v):
    """Distance from v (a float32 value) to the next float32 away from zero."""
    bits = struct.unpack('<I', _F32.pack(v))[0]
    nxt = struct.unpack('<f', struct.pack('<I', bits + 1))[0]
    return nxt - v


def catmull_rom(ctrl, closed, samples_per_span=64):
    """Centripetal Catmull-Rom spline through ctrl, densely sampled.

    Centripetal parametrisation never forms cusps or self-loops inside a span,
    so a hand-placed control polygon gives a curve without surprises. An open
    curve passes through every control point from the first to the last.
    """
    pts = list(ctrl)
    n = len(pts)
    if closed:
        ext = [pts[-1]] + pts + [pts[0], pts[1]]
        spans = n
    else:
        first = (2 * pts[0][0] - pts[1][0], 2 * pts[0][1] - pts[1][1])
        last = (2 * pts[-1][0] - pts[-2][0], 2 * pts[-1][1] - pts[-2][1])
        ext = [first] + pts + [last]
        spans = n - 1
    out = []
    for i in range(spans):
        p0, p1, p2, p3 = ext[i], ext[i + 1], ext[i + 2], ext[i + 3]
        t0 = 0.0
        t1 = t0 + max(math.dist(p0, p1), 1e-9) ** 0.5
        t2 = t1 + max(math.dist(p1, p2), 1e-9) ** 0.5
        t3 = t2 + max(math.dist(p2, p3), 1e-9) ** 0.5
        for k in range(samples_per_span):
            t = t1 + (t2 - t1) * k / samples_per_span
            a1 = _lerp(p0, p1, (t - t0) / (t1 - t0))
            a2 = _lerp(p1, p2, (t - t1) / (t2 - t1))
            a3 = _lerp(p2, p3, (t - t2) / (t3 - t2))
            b1 = _lerp(a1, a2, (t - t0) / (t2 - t0))
            b2 = _lerp(a2, a3, (t - t1) / (t3 - t1))
            out.append(_lerp(b1, b2, (t - t1) / (t2 - t1)))
    if not closed:
        out.append(pts[-1])
    return out


def _lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def cumulative_length(poly, closed):
    acc = [0.0]
    m = len(poly) if closed else len(poly) - 1
    for i in range(m):
        acc.append(acc[-1] + math.dist(poly[i], poly[(i + 1) % len(poly)]))
    return acc


def point_at(poly, acc, closed, s):
    """Point at arc length s along poly (acc from cumulative_length)."""
    total = acc[-1]
    if closed:
        s %= total
    s = min(max(s, 0.0), total)
    lo, hi = 0, len(acc) - 1
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if acc[mid] <= s:
            lo = mid
        else:
            hi = mid
    seg = acc[hi] - acc[lo]
    t = 0.0 if seg == 0.0 else (s - acc[lo]) / seg
    return _lerp(poly[lo], poly[hi % len(poly)], t)


def resample(poly, closed, spacing):
    """Points spaced evenly along poly, about `spacing` apart."""
    acc = cumulative_length(poly, closed)
    total = acc[-1]
    count = max(2, int(round(total / spacing)))
    if closed:
        return [point_at(poly, acc, True, total * i / count) for i in range(count)]
    return [point_at(poly, acc, False, total * i / count) for i in range(count + 1)]


def tangents(poly, closed):
    """Unit tangent at every vertex: the direction of the chord between the
    two neighbours, which is smooth for a densely sampled curve."""
    n = len(poly)
    out = []
    for i in range(n):
        if closed:
            a, b = poly[i - 1], poly[(i + 1) % n]
        else:
            a, b = poly[max(i - 1, 0)], poly[min(i + 1, n - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        d = math.hypot(dx, dy) or 1.0
        out.append((dx / d, dy / d))
    return out


def offset(poly, closed, dist):
    """poly moved sideways by dist along the right-hand normal (screen)."""
    tan = tangents(poly, closed)
    if callable(dist):
        n = len(poly)
        return [(p[0] - t[1] * dist(i / max(n - 1, 1)), p[1] + t[0] * dist(i / max(n - 1, 1)))
                for i, (p, t) in enumerate(zip(poly, tan))]
    return [(p[0] - t[1] * dist, p[1] + t[0] * dist) for p, t in zip(poly, tan)]


def shoelace(pts):
    """Sum of x(k)y(k+1) - x(k+1)y(k) over the closed polygon: positive when
    it runs clockwise on screen."""
    s = 0.0
    n = len(pts)
    for i in range(n):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % n]
        s += x0 * y1 - x1 * y0
    return s


def float_literal(v):
    """Shortest decimal that reads back as the same 32-bit float, as a C++
    float literal (always with a point or an exponent, suffixed f)."""
    for digits in range(6, 10):
        s = '%.*g' % (digits, v)
        if f32(float(s)) == v:
            break
    if 'e' in s:
        mant, exp = s.split('e')
        if '.' not in mant:
            mant += '.0'
        s = mant + 'e' + str(int(exp))
    elif '.' not in s:
        s += '.0'
    return s + 'f'


def write_cpp(path, name, points, description):
    lines = [
        '// Generated by tools/gen_polygons.py; do not edit.',
        '// Remake with scripts/regen-polygons.sh (byte for byte identical).',
    ]
    lines += ['// ' + d for d in description]
    lines += [
        '#include "polygons/polygon_data.h"',
        '',
        'const point_f %s[%d] = {' % (name, len(points)),
    ]
    for x, y in points:
        lines.append('    {%s, %s},' % (float_literal(x), float_literal(y)))
    lines.append('};')
    with open(path, 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


# The benchmark turns every polygon about (110, 110) by 0.001 radian per
# run and shifts it 0.09 px right per run; after 200 runs (with the running
# sums kept in single precision, as the suite keeps them) the angle is
# 0.2000002 and the shift 23.00003 px right plus the 5 px start offset.
TURN_COS_200 = 0.9800665378570557
TURN_SIN_200 = 0.19866955280303955
SHIFT_X_200 = 23.000030517578125


def supports_for_box(box200):
    """Extremes of u = c x - s y and v = s x + c y that put the polygon's
    bounding box at run 200 on box200 = (x0, x1, y0, y1)."""
    c, s = TURN_COS_200, TURN_SIN_200
    ku = 110 - c * 110 + s * 110 + SHIFT_X_200
    kv = 110 - s * 110 - c * 110 + 5
    return (box200[0] - ku, box200[1] - ku, box200[2] - kv, box200[3] - kv)


def fit_box(pts, box):
    """Scales and shifts each axis so the points span box = (x0, x1, y0, y1)."""
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    bx0, bx1, by0, by1 = box
    return [(bx0 + (x - x0) * (bx1 - bx0) / (x1 - x0), by0 + (y - y0) * (by1 - by0) / (y1 - y0))
            for x, y in pts]


def match_supports(pts, box, supports, margin, sigma, rounds=30, movable=None):
    """Bends the shape gently, near its turned extremes, until its extremes
    along the two turned axes are `supports` (u min, u max, v min, v max),
    refitting it to `box` every round; margin is what the outline adds to
    the centre line on every side. movable(i) may veto moving point i."""
    c, s = TURN_COS_200, TURN_SIN_200
    dirs = [(-c, s), (c, -s), (-s, -c), (s, c)]      # outward for each extreme
    want = [-supports[0], supports[1], -supports[2], supports[3]]
    pts = fit_box(pts, box)
    for _ in range(rounds):
        worst = 0.0
        for (dx, dy), w in zip(dirs, want):
            vals = [dx * x + dy * y for x, y in pts]
            i = max(range(len(pts)), key=vals.__getitem__)
            err = w - (vals[i] + margin)
            worst = max(worst, abs(err))
            px, py = pts[i]
            out = []
            for k, (x, y) in enumerate(pts):
                g = math.exp(-((x - px) ** 2 + (y - py) ** 2) / (sigma * sigma))
                if movable is not None and not movable(k):
                    g = 0.0
                out.append((x + dx * err * g, y + dy * err * g))
            pts = out
        pts = fit_box(pts, box)
        if worst < 0.02:
            break
    return pts
