"""polygon_3_points: a wide band along a long free-hand scribble over most of
the image, one open pen stroke, its outline a single closed ring.

The pen starts on y = 525, climbs, and writes rows of loops of varying size
back and forth across the image, joined by a few ruler-straight strokes; it
finishes along the bottom, turns, and runs back along its own track. The
band is cut off flat where the pen started.

The outline is what a stroker emits for a pen line flattened into short
pieces: one offset vertex per joint on each side, but every joint carries a
knot of points a few hundredths of a pixel across, where the flattener went
back and forth along the edge (with exact repeats and out-and-back spikes
among them). Straight strokes have joints only at their ends.
"""

import math
import random

from .common import (catmull_rom, cumulative_length, f32, match_supports,
                     resample, supports_for_box)

VERTEX_COUNT = 102138
BOX = (26.617592, 576.3926, 55.440834, 525.0)
BOX_200 = (34.4, 580.0, 73.1, 595.3)
FIRST = [(250.51938, 525.0), (249.50748, 510.10995), (246.77786, 479.66205)]
LAST_BUT_ONE = (267.869, 525.0)
HALF_WIDTH = 7.7
START_HALF_WIDTH = (LAST_BUT_ONE[0] - FIRST[0][0]) / 2

SPIKES = 6080
REPEATS = 662
KNOTS = 5520            # joints over both sides of the curved stretches
SEED = 102138


def _loops(x0, x1, yc, rng, a, b, v, up, jitter):
    """A row of loops from x0 to x1 around height yc: a trochoid whose loop
    width a, height b and height yc wander from loop to loop."""
    sgn = 1 if x1 > x0 else -1
    count = int(abs(x1 - x0) / (2 * math.pi * v)) + 3
    pa = [a * (1 + jitter * rng.uniform(-1, 1)) for _ in range(count)]
    pb = [b * (1 + jitter * rng.uniform(-1, 1)) for _ in range(count)]
    py = [yc + 30 * jitter * rng.uniform(-1, 1) for _ in range(count)]

    def ease(arr, t):
        u = t / (2 * math.pi)
        i = int(u)
        f = u - i
        f = f * f * (3 - 2 * f)
        return arr[i] * (1 - f) + arr[i + 1] * f

    out = []
    t, x, dt = 0.0, x0, 0.1
    while (x1 - x) * sgn > 0:
        ca, cb, cy = ease(pa, t), ease(pb, t), ease(py, t)
        out.append((x - sgn * ca * math.sin(t), cy + (cb if up else -cb) * math.cos(t)))
        x += sgn * v * dt
        t += dt
    return out


def _heading_to(row, target, at_end):
    """The row trimmed at one end until it heads for (or comes from) target,
    so that the link to target does not double back on itself."""
    row = list(row)
    while len(row) > 3:
        if at_end:
            a, b = row[-2], row[-1]
            d = (target[0] - b[0], target[1] - b[1])
        else:
            a, b = row[0], row[1]
            d = (a[0] - target[0], a[1] - target[1])
        step = (b[0] - a[0], b[1] - a[1])
        cos = (step[0] * d[0] + step[1] * d[1]) / ((math.hypot(*step) * math.hypot(*d)) or 1.0)
        if cos > 0.5:
            break
        row = row[:-1] if at_end else row[1:]
    return row


def _pieces(rng):
    """The pen's path as pieces: ('curve', control points), ('line', a, b),
    or ('back', length, gap, radius): turn round on a hairpin of the given
    radius and run back along the last `length` px, `gap` px to the side."""
    a, b, v, j = ROW_LOOP
    start = (FIRST[0][0] + START_HALF_WIDTH, 525.0)
    link1 = (45, ROW_Y[1] + 45)
    link2 = (562, ROW_Y[2] + 45)
    link3 = (42, 95)
    row1 = _heading_to(_loops(240, 75, ROW_Y[0], rng, a, b, v, False, j)[12:], link1, True)
    row2 = _loops(60, 545, ROW_Y[1], rng, a, b, v, True, j)
    row2 = _heading_to(_heading_to(row2, link1, False), link2, True)
    row3 = _loops(540, 70, ROW_Y[2], rng, a, b, v, False, j)
    row3 = _heading_to(_heading_to(row3, link2, False), link3, True)
    return [
        ('curve', [start, (257.5, 500), (254, 470), (246, 430)] + row1 + [link1] + row2 + [link2]
         + row3 + [link3, (120, 70), (200, 68)]),
        ('line', (200, 68), (480, 72)),
        ('curve', [(480, 72), (530, 80), (558, 110), (566, 180)]),
        ('line', (566, 180), (562, 400)),
        ('curve', [(562, 400)] + BOTTOM),
        ('back', BACK_LENGTH, BACK_GAP, BACK_RADIUS),
    ]


ROW_LOOP = (58.0, 61.5, 15.0, 0.25)     # loop half-width, half-height, advance per radian, wander
ROW_Y = (424, 300, 175)
BOTTOM = [(556, 445), (525, 483), (475, 473), (458, 437), (480, 415), (510, 436), (500, 467),
          (440, 469), (360, 465), (305, 461), (278, 437), (290, 418), (318, 432), (312, 457),
          (270, 469), (225, 463)]
# The run back is where the scribble is drawn over itself most. It starts
# before the right-hand bottom loop, so at both bottom loops' crossings each
# of the two crossing strokes is drawn twice (winding depth 4); its 4.5 px
# offset from the track leaves a rim of depth 3 round each, where only one
# of a pair of passes reaches.
BACK_LENGTH = 580.0     # px of the track run back along
BACK_GAP = 4.5          # px between the track and the run back
BACK_RADIUS = 12.0      # px, the hairpin where the pen turns round
DISTINCT_POSITIONS = 95388


def _run_back(pts, length, gap, radius):
    """The pen turns round and runs back along the last `length` px of pts,
    drifting from 2 * radius to `gap` px to its left-hand side (screen)."""
    acc = cumulative_length(pts, False)
    total = acc[-1]
    i0 = next(i for i in range(len(pts)) if acc[i] >= total - length)
    tail = pts[i0:]
    tan = [_tangent(tail, i) for i in range(len(tail))]
    end = tail[-1]
    tx, ty = tan[-1]
    # left-hand normal of the pen's direction at the end
    lx, ly = ty, -tx
    out = []
    steps = 40
    for k in range(1, steps):
        ang = math.pi * k / steps
        c, s_ = math.cos(ang), math.sin(ang)
        out.append((end[0] + radius * (lx * (1 - c) + tx * s_), end[1] + radius * (ly * (1 - c) + ty * s_)))
    tacc = cumulative_length(tail, False)
    for i in range(len(tail) - 1, -1, -1):
        back = tacc[-1] - tacc[i]
        f = min(1.0, back / 60.0)
        f = f * f * (3 - 2 * f)
        off = 2 * radius * (1 - f) + gap * f
        x, y = tail[i]
        nx, ny = tan[i][1], -tan[i][0]
        out.append((x + nx * off, y + ny * off))
    return resample(out, False, 0.25)


def _centre_line(rng):
    """Dense pen path, about 0.25 px between points except along straight
    strokes, which are single segments."""
    pts = []
    for piece in _pieces(rng):
        if piece[0] == 'curve':
            dense = resample(catmull_rom(piece[1], False, 16), False, 0.25)
            pts += dense[1:] if pts else dense
        elif piece[0] == 'line':
            pts.append(piece[2])
        else:
            pts += _run_back(pts, *piece[1:])
    return _ease_sharp_turns(pts)


def _turn_radius(pts, i, w):
    """Radius of the circle through the samples w before i, at i and w after
    i; None where a sample w away is more than 6 px off (a straight stroke's
    end) or the three are collinear."""
    a, b, c = pts[i - w], pts[i], pts[i + w]
    if math.dist(a, b) > 6 or math.dist(b, c) > 6:
        return None
    area2 = abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
    if area2 < 1e-12:
        return None
    return math.dist(a, b) * math.dist(b, c) * math.dist(c, a) / (2 * area2)


def _ease_sharp_turns(pts, min_radius=12.0, w=8):
    """Rounds off the few places where the hand-placed path turns tighter
    than min_radius (where rows meet their links), so the band's inner edge
    never folds over. Points are 0.25 px apart; w samples is 2 px.

    Each step smooths around the tightest turn (the first of equals); only
    the radii whose samples moved are computed again."""
    pts = list(pts)
    n = len(pts)
    tight = {}  # index -> radius, for every turn tighter than min_radius

    def measure(first, last):
        for i in range(max(w, first), min(n - w, last)):
            r = _turn_radius(pts, i, w)
            if r is not None and r < min_radius:
                tight[i] = r
            else:
                tight.pop(i, None)

    measure(w, n - w)
    for _ in range(200):
        if not tight:
            break
        i = min(tight, key=lambda k: (tight[k], k))
        lo, hi = max(1, i - 60), min(n - 1, i + 60)
        for _ in range(3):
            seg = pts[lo - 1:hi + 1]
            if any(math.dist(seg[k], seg[k + 1]) > 6 for k in range(len(seg) - 1)):
                break
            pts[lo:hi] = [((seg[k - 1][0] + 2 * seg[k][0] + seg[k + 1][0]) / 4,
                           (seg[k - 1][1] + 2 * seg[k][1] + seg[k + 1][1]) / 4)
                          for k in range(1, len(seg) - 1)]
        # Samples lo..hi-1 moved: so did every radius that reads one of them.
        measure(lo - w, hi + w)
    return pts


def _joints(pts, spacing):
    """Joint positions along the dense path: every `spacing` px on curves,
    and at both ends of every straight stroke (segments longer than 5 px)."""
    out = [0]
    run = 0.0
    for i in range(1, len(pts)):
        seg = math.dist(pts[i - 1], pts[i])
        if seg > 5.0:
            if out[-1] != i - 1:
                out.append(i - 1)
            out.append(i)
            run = 0.0
            continue
        run += seg
        if run >= spacing:
            out.append(i)
            run = 0.0
    if out[-1] != len(pts) - 1:
        out.append(len(pts) - 1)
    return out


def _tangent(pts, i):
    a = pts[max(i - 1, 0)]
    b = pts[min(i + 1, len(pts) - 1)]
    if i > 0 and i + 1 < len(pts):
        # bisect the two pieces meeting here, whatever their lengths
        d1 = (pts[i][0] - a[0], pts[i][1] - a[1])
        d2 = (b[0] - pts[i][0], b[1] - pts[i][1])
        l1, l2 = math.hypot(*d1) or 1.0, math.hypot(*d2) or 1.0
        dx, dy = d1[0] / l1 + d2[0] / l2, d1[1] / l1 + d2[1] / l2
    else:
        dx, dy = b[0] - a[0], b[1] - a[1]
    d = math.hypot(dx, dy) or 1.0
    return dx / d, dy / d


class _Knots:
    """Writes the knot of points at each joint: a zigzag a few hundredths of
    a pixel long along the edge, a few ten-thousandths across it."""

    ALONG = 0.045       # px either side of the joint, so a knot stays under 0.1 px
    ACROSS = 3e-4       # px

    def __init__(self, rng):
        self.rng = rng
        self.out = []

    def knot(self, base, tangent, size, spikes, repeats):
        rng = self.rng
        tx, ty = tangent
        nx, ny = -ty, tx

        def at(a, b):
            return (f32(base[0] + a * tx + b * nx), f32(base[1] + a * ty + b * ny))

        pts = [at(0.0, 0.0)]
        a = 0.0
        sign = 1 if rng.random() < 0.5 else -1
        long_move = True
        while len(pts) < size:
            left = size - len(pts)
            if spikes and len(pts) >= 2 and pts[-1] != pts[-2] and (
                    rng.random() < 0.25 or left <= spikes + repeats):
                pts.append(pts[-2])
                spikes -= 1
                long_move = not long_move
                continue
            if repeats and rng.random() < 0.2 or (repeats and left <= repeats):
                pts.append(pts[-1])
                repeats -= 1
                continue
            for _ in range(50):
                if long_move:
                    step = rng.uniform(0.01, 0.07)
                else:
                    step = rng.uniform(0.0005, 0.0095)
                na = a + sign * step
                if abs(na) > self.ALONG:
                    na = a - sign * step
                q = at(na, rng.uniform(-self.ACROSS, self.ACROSS))
                if q != pts[-1] and (len(pts) < 2 or q != pts[-2]):
                    break
            if long_move:
                sign = -sign if na * sign > 0 or rng.random() < 0.7 else sign
            long_move = not long_move
            a = na
            pts.append(q)
        self.out.extend(pts)


def _half_width(s):
    """Wider where the pen came down, easing to the stroke's width in 40 px."""
    if s >= 40.0:
        return HALF_WIDTH
    f = s / 40.0
    f = f * f * (3 - 2 * f)
    return START_HALF_WIDTH * (1 - f) + HALF_WIDTH * f


def _shift_start(pts, target, sigma):
    acc = cumulative_length(pts, False)
    dx, dy = target[0] - pts[0][0], target[1] - pts[0][1]
    out = []
    for i, (x, y) in enumerate(pts):
        w = math.exp(-(acc[i] / sigma) ** 2)
        out.append((x + dx * w, y + dy * w))
    out[0] = target
    return out


def build():
    rng = random.Random(SEED)
    pts = _centre_line(rng)
    h = HALF_WIDTH
    start = pts[0]
    inner = (BOX[0] + h, BOX[1] - h, BOX[2] + h, BOX[3])
    pts = match_supports(pts, inner, supports_for_box(BOX_200), h, 60.0)
    pts = _ease_sharp_turns(_shift_start(pts, start, 60.0))

    acc = cumulative_length(pts, False)
    curved = sum(math.dist(pts[i - 1], pts[i]) for i in range(1, len(pts))
                 if math.dist(pts[i - 1], pts[i]) <= 5.0)
    joints = _joints(pts, 2 * curved / KNOTS)

    left, right = [], []
    for i in joints:
        tx, ty = _tangent(pts, i)
        hw = _half_width(acc[i])
        p = pts[i]
        left.append(((p[0] + ty * hw, p[1] - tx * hw), (tx, ty), acc[i]))
        right.append(((p[0] - ty * hw, p[1] + tx * hw), (-tx, -ty), acc[i]))
    # round cap at the far end, from the left edge round the front to the right
    end = pts[-1]
    tx, ty = _tangent(pts, len(pts) - 1)
    cap = []
    steps = max(2, int(math.pi * h / (2 * curved / KNOTS)))
    for k in range(1, steps):
        c, s = math.cos(math.pi * k / steps), math.sin(math.pi * k / steps)
        p = (end[0] + h * (ty * c + tx * s), end[1] + h * (-tx * c + ty * s))
        cap.append((p, _cap_tangent(end, p), acc[-1]))

    # where the pen came down, the outline is the fixed first vertices on
    # the left and one long edge back to the cut on the right
    left = [j for j in left if not (j[2] < 80 and j[0][1] > FIRST[2][1] - 2.0)]
    right = [j for j in right if not (j[2] < 80 and j[0][1] > FIRST[2][1] - 2.0)]
    sites = left + cap + right[::-1]

    budget = VERTEX_COUNT - len(FIRST) - 2
    sizes = [budget // len(sites)] * len(sites)
    for i in rng.sample(range(len(sites)), budget - sum(sizes)):
        sizes[i] += 1
    # spread the sizes out while keeping the sum
    for _ in range(len(sites)):
        i, j = rng.randrange(len(sites)), rng.randrange(len(sites))
        d = rng.randint(0, 5)
        if sizes[i] - d >= 10 and sizes[j] + d <= 28:
            sizes[i] -= d
            sizes[j] += d
    spikes = [1] * len(sites)
    for i in rng.sample(range(len(sites)), SPIKES - len(sites)):
        spikes[i] += 1
    repeats = [0] * len(sites)
    for i in rng.sample(range(len(sites)), REPEATS):
        repeats[i] = 1

    knots = _Knots(rng)
    for (p, t, _), n, sp, rp in zip(sites, sizes, spikes, repeats):
        knots.knot(p, t, n, sp, rp)
    ring = [(f32(x), f32(y)) for x, y in FIRST] + knots.out
    ring += [(f32(LAST_BUT_ONE[0]), f32(LAST_BUT_ONE[1])), ring[0]]
    _snap_box(ring)
    _return_to_earlier_points(ring, DISTINCT_POSITIONS, rng)
    assert len(ring) == VERTEX_COUNT, len(ring)
    return ring


def _return_to_earlier_points(ring, distinct, rng):
    """Brings the count of distinct positions down to `distinct`: random
    knot points whose position occurs once move onto the point three
    before them, if it lies in the same knot (under 0.1 px away), as a
    flattener does when it comes back to exactly where it was. Each move removes one position and keeps the
    counts of repeats, spikes and visits to the first vertex: the new
    position differs from the two neighbours on either side, and neither
    the first vertex nor a point on the box's edge is touched."""
    count = {}
    for q in ring:
        count[q] = count.get(q, 0) + 1
    excess = len(count) - distinct
    assert excess >= 0, 'too few distinct positions: %d' % len(count)
    edge = {f32(BOX[0]), f32(BOX[1]), f32(BOX[2]), f32(BOX[3])}
    first = len(FIRST) + 3
    candidates = list(range(first, len(ring) - 3))
    rng.shuffle(candidates)
    for k in candidates:
        if excess == 0:
            break
        q, to = ring[k], ring[k - 3]
        if (count[q] != 1 or q[0] in edge or q[1] in edge or to == ring[0]
                or math.dist(q, to) >= 0.1
                or to in (ring[k - 2], ring[k - 1], ring[k + 1], ring[k + 2])):
            continue
        ring[k] = to
        del count[q]
        count[to] += 1
        excess -= 1
    assert excess == 0, excess


def _cap_tangent(end, p):
    """Direction of travel round the cap at p: clockwise about the end."""
    dx, dy = p[0] - end[0], p[1] - end[1]
    d = math.hypot(dx, dy) or 1.0
    return (-dy / d, dx / d)


def _snap_box(ring):
    bx0, bx1, by0, by1 = (f32(v) for v in BOX)
    for axis, target, pick in ((0, bx0, min), (0, bx1, max), (1, by0, min)):
        extreme = ring[pick(range(len(ring)), key=lambda i: ring[i][axis])]
        for k, q in enumerate(ring):
            beyond = q[axis] < target if pick is min else q[axis] > target
            if beyond or q == extreme:
                q = list(q)
                q[axis] = target
                ring[k] = tuple(q)
