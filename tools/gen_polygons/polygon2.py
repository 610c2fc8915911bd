"""polygon_2_points: a thin band along a closed scribble that crosses itself
21 times, in a small box near the upper left of the image.

The 21 are the pen line's own crossings (a rosette of frequencies 4 and -3
crosses itself 7 * 3 times). Where the band passes over itself its two edges
cross the other pass's two, so polygon_stats counts each as four crossing
edge pairs, which accounts for 84 of the 91 it finds more than 5 edges
apart; nearly all the rest of its 1186 are the flattening's local crossings.

The pen line is a seven-lobed rosette drawn free-hand (a hypotrochoid with a
seeded low-frequency wobble). Its band is a little over a pixel wide; the two
edges of the band are the two outlines, the left edge run forward from the
first vertex and the right edge run backward from the point straight across.

The flattening is that of a curve subdivided to far below a pixel and then
stored in single precision: most positions come as runs of three points a
few float steps apart (some exactly equal, a few stepping back so that the
run crosses the edge that led into it), and positions cluster in groups a
few hundredths of a pixel long, a fifth of a pixel apart.

A run of three points pairwise closer than 1e-5 px has two edges shorter
than 1e-5 px. With TRIPLES runs, REPEATED of them holding a zero-length
edge, those short edges are more than half of all edges of non-zero length,
so the median non-zero edge is one of them: about 8.5e-6 px. A median of
1e-5 px or more would need fewer than 84 % of the vertices in such runs.
"""

import math
import random

from .common import (cumulative_length, f32, match_supports, offset, point_at, resample,
                     supports_for_box, tangents)

VERTEX_COUNT = 15444
OUTLINE_VERTICES = (7723, 7720)
BOX = (30.593107, 70.99947, 70.00009, 99.39899)
FIRST = [(44.02303, 97.70347), (44.02923, 97.702225), (44.029217, 97.702225)]
SECOND_START = (44.18491, 98.69028)
BOX_200 = (60.3, 101.7, 62.6, 92.4)     # bounding box 200 runs into a test
HALF_WIDTH = 0.53

TRIPLES = 4582          # runs of three nearly coincident points
REPEATED = 1787         # runs holding one exactly repeated point
CROSSING_RUNS = 1080    # runs that step back across their incoming edge
GROUPS = (1363, 1363)   # position groups per outline, 0.1 px merge scale

SCRIBBLE_SEED = 342
SCRIBBLE_LOBE = 1.8
SCRIBBLE_WOBBLE = 0.2


def _scribble():
    rng = random.Random(SCRIBBLE_SEED)
    wobble = [(rng.gauss(0, SCRIBBLE_WOBBLE), rng.gauss(0, SCRIBBLE_WOBBLE),
               rng.uniform(0, 6.3), rng.uniform(0, 6.3)) for _ in range(5)]
    pts = []
    steps = 8000
    for i in range(steps):
        t = 2 * math.pi * 4 * i / steps
        x = 3 * math.cos(t) + SCRIBBLE_LOBE * math.cos(0.75 * t)
        y = 3 * math.sin(t) - SCRIBBLE_LOBE * math.sin(0.75 * t)
        for k, (a, b, p, q) in enumerate(wobble, 1):
            x += a * math.cos(k * t / 4 + p)
            y += b * math.sin(k * t / 4 + q)
        pts.append((x, y))
    return pts


def _centre_line():
    """The pen line, fitted inside the box and bent (locally, by a fraction
    of a pixel) so that it runs through the midpoint of the first vertex and
    the second outline's start, square to the line between them."""
    # turned half round and run backwards: that pass lies nearest the start
    pts = [(-x, -y) for x, y in _scribble()][::-1]
    h = HALF_WIDTH
    inner = (BOX[0] + h, BOX[1] - h, BOX[2] + h, BOX[3] - h)
    pts = match_supports(pts[::4], inner, supports_for_box(BOX_200), h, 3.0)
    cl = resample(pts, True, 0.02)
    mid = ((FIRST[0][0] + SECOND_START[0]) / 2, (FIRST[0][1] + SECOND_START[1]) / 2)
    across = (SECOND_START[0] - FIRST[0][0], SECOND_START[1] - FIRST[0][1])
    d = math.hypot(*across)
    want = (across[1] / d, -across[0] / d)     # its right-hand normal is `across`
    tan = tangents(cl, True)
    cands = [i for i in range(len(cl)) if tan[i][0] * want[0] + tan[i][1] * want[1] > 0.97]
    i0 = min(cands, key=lambda i: math.dist(cl[i], mid))
    cl = cl[i0:] + cl[:i0]
    tan = tan[i0:] + tan[:i0]
    acc = cumulative_length(cl, True)
    total = acc[-1]
    shift = (mid[0] - cl[0][0], mid[1] - cl[0][1])
    turn = (want[0] - tan[0][0], want[1] - tan[0][1])
    sigma = 3.0
    out = []
    for i, (x, y) in enumerate(cl):
        s = acc[i] if acc[i] < total / 2 else acc[i] - total
        w = math.exp(-(s / sigma) ** 2)
        out.append((x + w * (shift[0] + s * turn[0]), y + w * (shift[1] + s * turn[1])))
    out[0] = mid
    return out


def _width(cl):
    """Half width along the line: exactly half the start gap at the start,
    HALF_WIDTH everywhere else."""
    acc = cumulative_length(cl, True)
    total = acc[-1]
    start = 0.5 * math.dist(FIRST[0], SECOND_START)
    n = len(cl)
    table = []
    for i in range(n):
        s = min(acc[i], total - acc[i])
        w = math.exp(-(s / 2.0) ** 2)
        table.append(start * w + HALF_WIDTH * (1 - w))
    return lambda u: table[min(n - 1, int(round(u * (n - 1))))]


class _Grid:
    """Exact orientation tests on float32 coordinates (integers at 2^24)."""

    @staticmethod
    def key(p):
        return (int(p[0] * 16777216), int(p[1] * 16777216))

    @staticmethod
    def orient(a, b, c):
        v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return (v > 0) - (v < 0)

    @classmethod
    def cross(cls, a, b, c, d):
        a, b, c, d = cls.key(a), cls.key(b), cls.key(c), cls.key(d)
        o1, o2 = cls.orient(a, b, c), cls.orient(a, b, d)
        if o1 == 0 or o2 == 0 or o1 == o2:
            return False
        o3, o4 = cls.orient(c, d, a), cls.orient(c, d, b)
        return o3 != 0 and o4 != 0 and o3 != o4


def _ulp(v):
    return 2.0 ** (math.floor(math.log2(abs(v))) - 23)


class _Writer:
    """Appends vertices, counting crossings of each new edge with the five
    edges before it."""

    def __init__(self, pts):
        self.pts = list(pts)
        self.local = 0

    def crossings_of(self, a, b, before=None):
        pts = self.pts if before is None else before
        n = len(pts)
        c = 0
        for k in range(max(0, n - 6), n - 2):
            if _Grid.cross(pts[k], pts[k + 1], a, b):
                c += 1
        return c

    def add(self, p):
        if self.pts:
            self.local += self.crossings_of(self.pts[-1], p)
        self.pts.append(p)


def _run(writer, p, kind, rng, nxt):
    """Appends the run of nearly coincident points at float32 position p;
    nxt is the position that follows the run. A 'cross' run steps aside and
    back so that one of its edges, or the edge leaving it, crosses an edge
    just before; the other kinds are chosen to cross nothing nearby."""
    writer.add(p)
    if kind == 'single':
        return
    ux, uy = _ulp(p[0]), _ulp(p[1])
    steps = [(i * ux, j * uy) for i in range(-2, 3) for j in range(-2, 3) if (i, j) != (0, 0)]
    steps = [s for s in steps if math.hypot(*s) < 1e-5]
    rng.shuffle(steps)
    if kind == 'spike':
        writer.add((p[0] + steps[0][0], p[1] + steps[0][1]))
        writer.add(p)
        return
    want = 1 if kind == 'cross' else 0
    best = None
    for s1 in steps:
        q1 = (p[0] + s1[0], p[1] + s1[1])
        if kind == 'repeat':
            seqs = [[p, q1], [q1, q1]]
        else:
            seqs = []
            for s2 in steps:
                q2 = (q1[0] + s2[0], q1[1] + s2[1])
                if q2 != p and q2 != q1 and math.dist(q2, p) < 1e-5:
                    seqs.append([q1, q2])
        for seq in seqs:
            trial = writer.pts + seq
            got = 0
            for k in range(len(writer.pts) - 1, len(trial)):
                a = trial[k]
                b = trial[k + 1] if k + 1 < len(trial) else nxt
                got += writer.crossings_of(a, b, trial[:k + 1])
            if got == want:
                for v in seq:
                    writer.add(v)
                return
            if best is None:
                best = seq
    for v in best:
        writer.add(v)


def _stations(side, groups, count, rng):
    """`count` arc-length positions along the closed polyline `side`, in
    `groups` tight groups; position 0 is the start."""
    total = cumulative_length(side, True)[-1]
    sizes = [2] * groups
    extra = count - 2 * groups
    for i in rng.sample(range(groups), extra):
        sizes[i] += 1
    pitch = total / groups
    out = []
    for g, size in enumerate(sizes):
        base = g * pitch + (rng.uniform(-0.2, 0.2) * pitch if g else 0.0)
        for k in range(size):
            out.append(base + k * rng.uniform(0.012, 0.03))
    return out


def build():
    rng = random.Random(15444)
    cl = _centre_line()
    width = _width(cl)
    left = offset(cl, True, lambda u: -width(u))
    right = offset(cl, True, width)
    right = [right[0]] + right[:0:-1]
    sides = [left, right]

    # how many vertices each outline spends on runs and on single points
    runs = [TRIPLES // 2, TRIPLES - TRIPLES // 2]
    # outline 1 opens with the first vertex and a pair; outline 2 with its start
    bodies = [OUTLINE_VERTICES[0] - 1 - 3, OUTLINE_VERTICES[1] - 1 - 1]
    singles = [bodies[o] - 3 * runs[o] for o in range(2)]

    # positions of every station of both outlines, and what each one holds
    outlines = []
    for o, side in enumerate(sides):
        acc = cumulative_length(side, True)
        head = [(f32(x), f32(y)) for x, y in (FIRST if o == 0 else [SECOND_START])]
        st = _stations(side, GROUPS[o], runs[o] + singles[o] + 1, rng)[1:]
        labels = ['run'] * runs[o] + ['single'] * singles[o]
        rng.shuffle(labels)
        pos = [point_at(side, acc, True, s) for s in st]
        pos = [(f32(x), f32(y)) for x, y in pos]
        outlines.append((head, pos, labels))
    # Beyond x = 64 single-precision steps are 2^-17 px both ways, too
    # coarse for three distinct points within 1e-5 px: runs there repeat one.
    slots = [(o, i) for o in range(2) for i, lab in enumerate(outlines[o][2]) if lab == 'run']
    coarse = [oi for oi in slots if outlines[oi[0]][1][oi[1]][0] >= 64.0]
    fine = [oi for oi in slots if outlines[oi[0]][1][oi[1]][0] < 64.0]
    rng.shuffle(fine)
    kind = {}
    for oi in coarse:
        kind[oi] = 'repeat'
    rest = REPEATED - len(coarse)
    for oi in fine[:rest]:
        kind[oi] = 'repeat'
    kind[fine[rest]] = 'spike'
    for oi in fine[rest + 1:rest + 1 + CROSSING_RUNS]:
        kind[oi] = 'cross'
    for oi in fine[rest + 1 + CROSSING_RUNS:]:
        kind[oi] = 'plain'

    writer = _Writer([])
    for o, (head, pos, labels) in enumerate(outlines):
        for p in head:
            writer.add(p)
        pos = pos + [head[0]]
        for i, label in enumerate(labels):
            _run(writer, pos[i], kind[(o, i)] if label == 'run' else 'single', rng, pos[i + 1])
        writer.add(head[0])
    writer.add(writer.pts[0])
    ring = writer.pts
    _snap_box(ring)
    assert len(ring) == VERTEX_COUNT, len(ring)
    return ring


def _snap_box(ring):
    """Puts the outermost vertices exactly on the box edges."""
    bx0, bx1, by0, by1 = (f32(v) for v in BOX)
    for axis, target, pick in ((0, bx0, min), (0, bx1, max), (1, by0, min), (1, by1, max)):
        i = pick(range(len(ring)), key=lambda i: ring[i][axis])
        old = ring[i]
        for k, q in enumerate(ring):
            if q == old:
                q = list(q)
                q[axis] = target
                ring[k] = tuple(q)
