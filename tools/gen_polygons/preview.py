"""Coarse PNG preview of a ring (4x4 supersampled coverage), for eyeballing
the generated shapes. Not used to produce the data."""

import math
import struct
import zlib
from collections import defaultdict


def render(pts, path, rule, scale=1.0, x0=0.0, y0=0.0, width=640, height=480, ss=4):
    cover = [[0] * width for _ in range(height)]
    rows = defaultdict(list)
    n = len(pts)
    tp = [((x - x0) * scale * ss, (y - y0) * scale * ss) for x, y in pts]
    for k in range(n):
        xa, ya = tp[k]
        xb, yb = tp[(k + 1) % n]
        if ya == yb:
            continue
        w = 1 if yb < ya else -1
        lo, hi = min(ya, yb), max(ya, yb)
        for j in range(max(0, math.ceil(lo - 0.5)), min(height * ss, math.ceil(hi - 0.5))):
            y = j + 0.5
            rows[j].append((xa + (xb - xa) * (y - ya) / (yb - ya), w))
    for j, xs in rows.items():
        xs.sort()
        wind = 0
        for i in range(len(xs) - 1):
            wind += xs[i][1]
            inside = (wind != 0) if rule == 'nz' else (wind % 2 != 0)
            if not inside:
                continue
            a = max(0, math.ceil(xs[i][0] - 0.5))
            b = min(width * ss, math.ceil(xs[i + 1][0] - 0.5))
            for xi in range(a, b):
                cover[j // ss][xi // ss] += 1
    full = ss * ss
    raw = bytearray()
    for row in cover:
        raw.append(0)
        for c in row:
            v = 255 - (255 * min(c, full)) // full
            raw += bytes((v, v, v))

    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 6)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)
