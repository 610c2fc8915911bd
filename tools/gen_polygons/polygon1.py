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

from .common import catmull_rom, cumulative_length, f32, offset, point_at, resample

VERTEX_COUNT = 1317
HALF_WIDTH = 2.55

BOX = (3.78125, 414.90625, 2.34375, 120.4375)
FIRST = [(107.89309, 103.84193), (106.908714, 104.92005), (106.60508, 105.20172)]
LAST_START = (409.90625, 58.84375)

# Centre lines, in image pixels, each a closed centripetal Catmull-Rom loop.
# Baseline near y 97, x-height top near y 48, ascenders to y 4, descenders to
# y 118. The first stroke is the "o", the last the stem of the "d".
STROKES = [
    # o, a little low and round, with a curl where it closes at the top;
    # its outer edge passes the first vertex
    [(86, 49), (104, 55), (113, 71), (111, 90), (100, 103), (84, 107), (70, 100), (63, 84), (64, 65),
     (73, 52), (88, 47), (98, 53), (94, 62), (86, 57)],
    # g: bowl
    [(30, 46), (48, 49), (56, 61), (53, 80), (42, 93), (27, 97), (15, 90), (9, 75), (8, 59), (16, 49)],
    # g: stem down to a wide looped descender, back up beside itself
    [(60, 43), (59, 66), (56, 90), (50, 108), (38, 118), (22, 119), (12, 113), (18, 104), (36, 99),
     (55, 96), (63, 89), (67, 68), (67, 47)],
    # second g: bowl
    [(145, 46), (162, 50), (170, 62), (166, 81), (155, 95), (139, 98), (127, 90), (122, 74), (124, 58), (132, 49)],
    [(174, 43), (173, 66), (170, 90), (164, 108), (152, 118), (136, 119), (126, 113), (132, 104), (150, 99),
     (169, 96), (177, 89), (181, 68), (181, 47)],
    # third g: bowl
    [(206, 46), (223, 50), (231, 62), (227, 81), (216, 95), (200, 98), (188, 90), (183, 74), (185, 58), (193, 49)],
    [(235, 43), (234, 66), (231, 90), (225, 108), (213, 118), (197, 119), (187, 113), (193, 104), (211, 99),
     (230, 96), (238, 89), (242, 68), (242, 47)],
    # l: tall loop leaning right, crossing into its exit at the baseline
    [(246, 97), (253, 72), (262, 40), (271, 14), (276, 5), (267, 6), (259, 28), (252, 60), (249, 86), (256, 100), (270, 98)],
    # e
    [(277, 82), (298, 76), (314, 64), (315, 51), (305, 45), (289, 50), (278, 66), (276, 86), (285, 99), (304, 101), (324, 92)],
    # d: bowl
    [(370, 48), (389, 53), (397, 69), (393, 88), (379, 100), (359, 101), (345, 90), (342, 71), (350, 55)],
    # d: stem loop ending in a hook
    [(399, 98), (402, 70), (405, 40), (406, 16), (402, 4), (395, 14), (396, 40), (398, 70), (404, 96), (411, 106), (416, 94)],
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


def build():
    rng = random.Random(1317)
    strokes = []
    for ctrl in STROKES:
        centre = resample(catmull_rom(ctrl, True), True, 0.25)
        left = offset(centre, True, -HALF_WIDTH)
        right = offset(centre, True, HALF_WIDTH)
        strokes.append((left, right[::-1]))

    lengths = [cumulative_length(o, True)[-1] for s in strokes for o in s]
    total_len = sum(lengths)
    budget = 1296
    counts = [max(23, min(97, int(round(budget * l / total_len)))) for l in lengths]
    k = 0
    while sum(counts) != budget:
        i = k % len(counts)
        step = 1 if sum(counts) < budget else -1
        if 23 <= counts[i] + step <= 97:
            counts[i] += step
        k += 1

    outlines = []
    idx = 0
    for left, right in strokes:
        for side in (left, right):
            n = counts[idx]
            idx += 1
            outlines.append(_outline_points(side, n, rng, twins=min(8, n // 9)))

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

    # other outlines start at the vertex farthest from the first vertex
    for o in range(1, len(outlines) - 1):
        pts = outlines[o]
        i = max(range(len(pts)), key=lambda i: math.dist(pts[i], FIRST[0]))
        outlines[o] = pts[i:] + pts[:i]

    outlines = [[(f32(x), f32(y)) for x, y in o] for o in outlines]
    _snap_box(outlines)

    v0 = outlines[0][0]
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
