"""polygon_1_points: the word "goggled", hand-lettered along the top of the
image in eleven closed pen strokes.

Every stroke is a closed loop of the pen drawn as a band HALF_WIDTH * 2 wide.
Its two edges become two outlines: the left edge run forward and the right
edge run backward, so that the band lies on the right-hand side of both (y
down). The ring starts with the outer outline of the "o", which passes
through the fixed first vertex; every other outline is reached by a bridge
out of the first vertex and back.
"""

import math
import random

from .common import (catmull_rom, cumulative_length, f32, match_supports, offset, point_at,
                     resample, supports_for_box, tangents)

VERTEX_COUNT = 1317
HALF_WIDTH = 2.75

BOX = (3.78125, 414.90625, 2.34375, 120.4375)
FIRST = [(107.89309, 103.84193), (106.908714, 104.92005), (106.60508, 105.20172)]
LAST_START = (409.90625, 58.84375)
BOX_200 = (38.3, 443.1, 33.4, 172.0)   # bounding box 200 runs into a test
OUTLINE_BUDGET = VERTEX_COUNT - 21      # the 21 returns to the first vertex
MIN_OUTLINE, MAX_OUTLINE = 23, 97
TREMOR = 0.7
LAMBDA = (7.0, 13.0)
TREMOR_SEED = 21



def _ellipse(cx, cy, rx, ry, tilt=0.0, start=-math.pi / 2, count=12):
    """Control points round an ellipse, clockwise on screen from `start`."""
    c, s = math.cos(tilt), math.sin(tilt)
    pts = []
    for k in range(count):
        t = start + 2 * math.pi * k / count
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + c * x - s * y, cy + s * x + c * y))
    return pts


# Descender of a "g": a teardrop loop hanging from the bowl's lower right.
def _tail(right, reach):
    """Descender of a "g": from the bowl's right side at x = right down, and
    a long flat loop back under the letters to the left, `reach` px wide."""
    r = right
    return [(r + 1, 88), (r + 5, 98), (r + 2, 110), (r - 10, 118.5), (r - 0.45 * reach, 120),
            (r - 0.85 * reach, 117.5), (r - reach, 111), (r - 0.85 * reach, 105.5),
            (r - 0.45 * reach, 104), (r - 10, 99)]


# Centre lines, in image pixels, each a closed centripetal Catmull-Rom loop.
# Baseline near y 97, x-height top near y 43, ascenders to y 4, descenders
# to y 119. The first stroke is the "o", the last the stem of the "d".
STROKES = [
    _ellipse(88, 82, 27.5, 25.5, 0.15),                                      # o
    _ellipse(31, 70, 27, 26, -0.5),                                            # g: bowl
    _tail(58, 40),                                                           # g: descender
    _ellipse(147, 74, 28, 27),                                                   # g: bowl
    _tail(174, 60),                                                          # g: descender
    _ellipse(207, 72, 28, 27),                                                   # g: bowl
    _tail(233, 70),                                                          # g: descender
    [(234, 99), (245, 72), (256, 42), (263, 16), (272, 4), (286, 7), (285, 26),   # l
     (271, 56), (258, 84), (252, 99), (262, 103), (274, 98), (283, 88)],
    [(275, 82), (301, 76), (320, 62), (322, 46), (309, 38), (289, 44), (275, 63),  # e
     (271, 86), (281, 101), (303, 104), (322, 97), (335, 87)],
    _ellipse(356, 70, 29, 28, 0.1),                                              # d: bowl
    [(383, 96), (387, 70), (390, 40), (392, 16), (393, 4), (406, 4), (410, 18),    # d: stem
     (409, 42), (405, 70), (403, 94), (408, 108), (417, 100)],
]


def _outline_points(poly, count, rng, twins):
    """count - 1 distinct points along the closed polyline `poly`, denser
    where it turns, `twins` of them closely followed by a second point (as a
    curve flattener leaves at the joins of its pieces)."""
    acc = cumulative_length(poly, True)
    n = len(poly)
    # measure: arc length plus turning, so bends get more vertices
    meas = [0.0]
    for i in range(n):
        a, b, c = poly[i - 1], poly[i], poly[(i + 1) % n]
        t1 = math.atan2(b[1] - a[1], b[0] - a[0])
        t2 = math.atan2(c[1] - b[1], c[0] - b[0])
        turn = abs((t2 - t1 + math.pi) % (2 * math.pi) - math.pi)
        meas.append(meas[-1] + math.dist(b, c) + 9.0 * turn)
    total = meas[-1]
    slots = count - 1 - twins
    phase = rng.random()
    ss = []
    j = 0
    for k in range(slots):
        m = total * (k + phase) / slots
        while meas[j + 1] < m:
            j += 1
        t = (m - meas[j]) / (meas[j + 1] - meas[j])
        ss.append(acc[j] + t * (acc[j + 1] - acc[j]))
    twin_at = set(rng.sample(range(slots), twins))
    out = []
    for k, s in enumerate(ss):
        out.append(point_at(poly, acc, True, s))
        if k in twin_at:
            out.append(point_at(poly, acc, True, s + rng.uniform(0.02, 0.09)))
    return out


def _deform(outlines, target, fixed, radius):
    """Moves the vertex `fixed` = (outline, index) onto target, dragging its
    neighbourhood along with a smooth fall-off so the band stays even."""
    o, i = fixed
    px, py = outlines[o][i]
    dx, dy = target[0] - px, target[1] - py
    for pts in outlines:
        for k, (x, y) in enumerate(pts):
            w = math.exp(-((x - px) ** 2 + (y - py) ** 2) / (radius * radius))
            if w > 1e-6:
                pts[k] = (x + dx * w, y + dy * w)
    outlines[o][i] = target


def _bridge_crossings(v0, s, outlines):
    """Edges of all outlines that the segment v0-s crosses inside both."""
    def orient(a, b, c):
        v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return (v > 0) - (v < 0)
    n = 0
    for o in outlines:
        m = len(o)
        for k in range(m):
            a, b = o[k], o[(k + 1) % m]
            if orient(v0, s, a) * orient(v0, s, b) < 0 and orient(a, b, v0) * orient(a, b, s) < 0:
                n += 1
    return n


def _tremble(centre, rng):
    """The pen's small sideways tremor: two waves of TREMOR / 2 px across
    the line, wavelengths within LAMBDA px. Edges of strokes that meet at a
    slant cross each other several times, and on the inside of the tightest
    wiggles an edge folds into a loop of a fraction of a pixel, as a stroker's
    inner edge does."""
    tan = tangents(centre, True)
    acc = cumulative_length(centre, True)
    waves = [(rng.uniform(LAMBDA[0], LAMBDA[1]), rng.uniform(0, 2 * math.pi)) for _ in range(2)]
    out = []
    for (x, y), (tx, ty), s in zip(centre, tan, acc):
        d = TREMOR * sum(math.sin(2 * math.pi * s / lam + ph) for lam, ph in waves) / 2
        out.append((x - ty * d, y + tx * d))
    return out


def build():
    rng = random.Random(1317)
    shake = random.Random(TREMOR_SEED)
    centres = [_tremble(resample(catmull_rom(ctrl, True), True, 0.25), shake) for ctrl in STROKES]
    # bend the word gently where it meets the turned box of run 200
    flat = [p for c in centres for p in c]
    h = HALF_WIDTH
    inner = (BOX[0] + h, BOX[1] - h, BOX[2] + h, BOX[3] - h)
    flat = match_supports(flat, inner, supports_for_box(BOX_200), h, 12.0)
    k = 0
    for i, c in enumerate(centres):
        centres[i] = flat[k:k + len(c)]
        k += len(c)

    strokes = []
    for centre in centres:
        left = offset(centre, True, -h)
        right = offset(centre, True, h)
        strokes.append((left, right[::-1]))

    lengths = [cumulative_length(o, True)[-1] for s_ in strokes for o in s_]
    budget = OUTLINE_BUDGET
    total_len = sum(lengths)
    counts = [int(round(budget * l / total_len)) for l in lengths]
    # the shortest outline gets the fewest vertices, the longest the most
    counts[lengths.index(min(lengths))] = MIN_OUTLINE
    counts[lengths.index(max(lengths))] = MAX_OUTLINE
    free = [i for i in range(len(counts)) if counts[i] not in (MIN_OUTLINE, MAX_OUTLINE)]
    k = 0
    while sum(counts) != budget:
        i = free[k % len(free)]
        step = 1 if sum(counts) < budget else -1
        if MIN_OUTLINE < counts[i] + step < MAX_OUTLINE:
            counts[i] += step
        k += 1

    outlines = []
    idx = 0
    for left, right in strokes:
        for side in (left, right):
            n = counts[idx]
            idx += 1
            outlines.append(_outline_points(side, n, rng, twins=min(5, n // 14)))

    # fit to the bounding box
    xs = [p[0] for o in outlines for p in o]
    ys = [p[1] for o in outlines for p in o]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    bx0, bx1, by0, by1 = BOX
    sx, sy = (bx1 - bx0) / (x1 - x0), (by1 - by0) / (y1 - y0)
    outlines = [[(bx0 + (x - x0) * sx, by0 + (y - y0) * sy) for x, y in o] for o in outlines]

    # the first outline starts on the fixed first vertex
    first = min(range(2), key=lambda o: min(math.dist(p, FIRST[0]) for p in outlines[o]))
    if first == 1:
        outlines[0], outlines[1] = outlines[1], outlines[0]
    o1 = outlines[0]
    i0 = min(range(len(o1)), key=lambda i: math.dist(o1[i], FIRST[0]))
    outlines[0] = o1[i0:] + o1[:i0]
    _deform(outlines[:2], FIRST[0], (0, 0), 6.0)
    outlines[0][1] = FIRST[1]
    outlines[0][2] = FIRST[2]

    # the last outline starts on the fixed last start vertex
    last = len(outlines) - 2 + min(range(2), key=lambda o: min(
        math.dist(p, LAST_START) for p in outlines[len(outlines) - 2 + o]))
    if last == len(outlines) - 2:
        outlines[-2], outlines[-1] = outlines[-1], outlines[-2]
    ol = outlines[-1]
    il = min(range(len(ol)), key=lambda i: math.dist(ol[i], LAST_START))
    outlines[-1] = ol[il:] + ol[:il]
    _deform(outlines[-2:], LAST_START, (1, 0), 6.0)

    outlines = [[(f32(x), f32(y)) for x, y in o] for o in outlines]
    _snap_box(outlines)

    # Every other outline starts at the vertex whose bridge from the first
    # vertex crosses the most edges on the way (on a tie, the later one).
    v0 = outlines[0][0]
    for o in range(1, len(outlines) - 1):
        pts = outlines[o]
        _, i = max((_bridge_crossings(v0, pts[i], outlines), i) for i in range(len(pts)))
        outlines[o] = pts[i:] + pts[:i]

    ring = outlines[0] + [v0]
    for o in outlines[1:]:
        ring += o + [o[0], v0]
    assert len(ring) == VERTEX_COUNT, len(ring)
    return ring


def _snap_box(outlines):
    """Puts the extreme vertices exactly on the box edges."""
    bx0, bx1, by0, by1 = (f32(v) for v in BOX)
    flat = [(o, i) for o in range(len(outlines)) for i in range(len(outlines[o]))]
    for axis, target, pick in ((0, bx0, min), (0, bx1, max), (1, by0, min), (1, by1, max)):
        o, i = pick(flat, key=lambda oi: outlines[oi[0]][oi[1]][axis])
        p = list(outlines[o][i])
        p[axis] = target
        outlines[o][i] = tuple(p)
        for oo in outlines:
            for k, q in enumerate(oo):
                if (pick is min and q[axis] < target) or (pick is max and q[axis] > target):
                    q = list(q)
                    q[axis] = target
                    oo[k] = tuple(q)
