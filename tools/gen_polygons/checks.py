"""Quick self-checks of a generated ring, for tuning the generator.

The project's statistics tool is the reference measurement; these are rough
versions of a few of its figures so the generator can be tuned on its own.
"""

import math
from collections import defaultdict

from .common import f32


def structure(pts):
    n = len(pts)
    v0 = pts[0]
    outlines = []
    i = 0
    # outline 1: from vertex 0 to its first return
    j = 1
    while pts[j] != v0:
        j += 1
    outlines.append(j + 1)
    i = j
    while i < n - 1:
        s = i + 1
        j = s + 1
        while pts[j] != pts[s]:
            j += 1
        outlines.append(j - s + 1)
        assert pts[j + 1] == v0, 'bridge must return to the first vertex'
        i = j + 1
    repeats = sum(1 for k in range(1, n) if pts[k] == pts[k - 1])
    spikes = sum(1 for k in range(n - 2) if pts[k + 2] == pts[k] and pts[k + 1] != pts[k])
    return {
        'outlines': outlines,
        'visits': sum(1 for p in pts if p == v0),
        'distinct': len(set(pts)),
        'repeats': repeats,
        'spikes': spikes,
    }


def merged(pts, limit=0.1):
    kept = [pts[0]]
    for p in pts[1:]:
        if math.dist(p, kept[-1]) >= limit:
            kept.append(p)
    if len(kept) > 1 and math.dist(kept[-1], pts[0]) < limit:
        kept.pop()
    return len(kept)


def edge_figures(pts):
    lens = [math.dist(pts[k], pts[k + 1]) for k in range(len(pts) - 1)]
    nz = sorted(l for l in lens if l > 0)
    m = len(nz)
    med = nz[m // 2] if m % 2 else 0.5 * (nz[m // 2 - 1] + nz[m // 2])
    return {
        'median': med,
        'longest': max(lens),
        'below_0.001': sum(1 for l in lens if l < 0.001) / len(lens),
        'below_0.01': sum(1 for l in lens if l < 0.01) / len(lens),
        'length': sum(lens),
    }


def triple_share(pts, limit=1e-5):
    n = len(pts)
    inside = [False] * n
    for k in range(n - 2):
        a, b, c = pts[k], pts[k + 1], pts[k + 2]
        if math.dist(a, b) < limit and math.dist(b, c) < limit and math.dist(a, c) < limit:
            inside[k] = inside[k + 1] = inside[k + 2] = True
    return sum(inside) / n


def shoelace(pts):
    s = 0.0
    for k in range(len(pts)):
        x0, y0 = pts[k]
        x1, y1 = pts[(k + 1) % len(pts)]
        s += x0 * y1 - x1 * y0
    return s


def suite_transform(pts, iteration):
    a, ox = 0.0, 5.0
    for _ in range(iteration):
        a = f32(a + f32(0.001))
        ox = f32(ox + f32(0.09))
    c, s = f32(math.cos(a)), f32(math.sin(a))
    return [(c * (x - 110) - s * (y - 110) + 110 + ox, s * (x - 110) + c * (y - 110) + 115)
            for x, y in pts]


def box(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs), max(xs), min(ys), max(ys))


def winding_areas(pts, rows_per_px=4, y_clip=None):
    """Area by winding depth from sampled scanlines (exact along x).
    Returns (dict depth->area, opposite-sign area)."""
    ys = [p[1] for p in pts]
    y_lo = math.floor(min(ys))
    rows = defaultdict(list)
    h = 1.0 / rows_per_px
    n = len(pts)
    for k in range(n):
        x0, y0 = pts[k]
        x1, y1 = pts[(k + 1) % n]
        if y0 == y1:
            w = 0
            continue
        w = 1 if y1 < y0 else -1
        lo, hi = (y0, y1) if y0 < y1 else (y1, y0)
        j0 = math.ceil((lo - y_lo) * rows_per_px - 0.5)
        j1 = math.ceil((hi - y_lo) * rows_per_px - 0.5)
        for j in range(j0, j1):
            y = y_lo + (j + 0.5) * h
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0)
            rows[j].append((x, w))
    by_depth = defaultdict(float)
    opposite = 0.0
    for j, xs in rows.items():
        if y_clip is not None and y_lo + (j + 0.5) * h < y_clip:
            continue
        xs.sort()
        wind = 0
        for i in range(len(xs) - 1):
            wind += xs[i][1]
            if wind:
                seg = (xs[i + 1][0] - xs[i][0]) * h
                by_depth[abs(wind)] += seg
                if wind < 0:
                    opposite += seg
    return dict(sorted(by_depth.items())), opposite


def crossings(pts, bridge=None, window=None):
    """Pairs of edges crossing inside both (float orientation tests; rough
    near collinear triples). Returns (pairs, with_bridge, within_5, within_1000)."""
    n = len(pts)
    ne = n - 1
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    cell = max((max(xs) - min(xs)) * (max(ys) - min(ys)) / max(ne, 1), 1e-6) ** 0.5
    x_lo, y_lo = min(xs), min(ys)
    grid = defaultdict(list)
    for k in range(ne):
        if pts[k] == pts[k + 1]:
            continue
        cx0 = int((min(xs[k], xs[k + 1]) - x_lo) / cell)
        cx1 = int((max(xs[k], xs[k + 1]) - x_lo) / cell)
        cy0 = int((min(ys[k], ys[k + 1]) - y_lo) / cell)
        cy1 = int((max(ys[k], ys[k + 1]) - y_lo) / cell)
        for cx in range(cx0, cx1 + 1):
            for cy in range(cy0, cy1 + 1):
                grid[(cx, cy)].append(k)

    def orient(a, b, c):
        v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return (v > 0) - (v < 0)

    seen = set()
    total = wb = w5 = w1000 = 0
    for cell_edges in grid.values():
        m = len(cell_edges)
        for i in range(m):
            a = cell_edges[i]
            pa, pb = pts[a], pts[a + 1]
            for j in range(i + 1, m):
                b = cell_edges[j]
                if abs(a - b) < 2:
                    continue
                pc, pd = pts[b], pts[b + 1]
                c1 = orient(pa, pb, pc)
                c2 = orient(pa, pb, pd)
                if c1 == 0 or c2 == 0 or c1 == c2:
                    continue
                c3 = orient(pc, pd, pa)
                c4 = orient(pc, pd, pb)
                if c3 == 0 or c4 == 0 or c3 == c4:
                    continue
                key = (a, b) if a < b else (b, a)
                if key in seen:
                    continue
                seen.add(key)
                total += 1
                d = abs(a - b)
                d = min(d, ne - d)
                if bridge and (bridge[a] or bridge[b]):
                    wb += 1
                if d <= 5:
                    w5 += 1
                if d <= 1000:
                    w1000 += 1
    return total, wb, w5, w1000


def report(number, pts):
    st = structure(pts)
    ef = edge_figures(pts)
    print('polygon %d: %d vertices, closed %s' % (number, len(pts), pts[0] == pts[-1]))
    print('  outlines %d: %s' % (len(st['outlines']), st['outlines'] if len(st['outlines']) < 30 else ''))
    print('  visits %d distinct %d repeats %d spikes %d' % (st['visits'], st['distinct'], st['repeats'], st['spikes']))
    print('  box', box(pts), 'first', pts[:3], 'last', pts[-2:])
    print('  merged %d median %.3g longest %.4g <0.001 %.3f <0.01 %.3f triples %.3f' % (
        merged(pts), ef['median'], ef['longest'], ef['below_0.001'], ef['below_0.01'], triple_share(pts)))
    sl = shoelace(pts)
    areas, opp = winding_areas(pts, rows_per_px=8 if len(pts) < 20000 else 2)
    total = sum(d * a for d, a in areas.items())
    print('  shoelace %.1f  areas %s opposite %.3f' % (sl, {d: round(a, 1) for d, a in areas.items()}, opp))
    nz = sum(areas.values())
    eo = sum(a for d, a in areas.items() if d % 2)
    print('  nonzero %.0f evenodd %.0f width %.2f' % (nz, eo, 2 * total / ef['length']))
    for it in (0, 200):
        b = box(suite_transform(pts, it))
        print('  box at %d: x %.2f..%.2f y %.2f..%.2f' % (it, b[0], b[1], b[2], b[3]))
