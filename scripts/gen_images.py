#!/usr/bin/env python3
"""Draws the game's pictures into content/images/ (PNG, RGBA): the toggle icons, the tutorial's
pointing hand and the loading screen's picture; and the web page's icons into app/web/. Plain
Python, no image library: shapes are filled with 4 x 4 samples per pixel for smooth edges. Run it
after changing a drawing here (python3 scripts/gen_images.py) and commit the pictures it wrote."""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images")
WEB_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "web")
SS = 4  # samples per pixel along each axis


class Canvas:
    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(background) for _ in range(w * h)]

    def _cover(self, x0, y0, x1, y1, inside, colour):
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / SS
        offs = [(i + 0.5) * step for i in range(SS)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for oy in offs:
                    for ox in offs:
                        if inside(x + ox, y + oy):
                            hits += 1
                if hits:
                    self._blend(x, y, colour, hits / (SS * SS))

    def _blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        a = a / 255.0 * coverage
        p = self.px[y * self.w + x]
        pa = p[3] / 255.0
        oa = a + pa * (1 - a)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * a + p[i] * pa * (1 - a)) / oa
        p[3] = oa * 255.0

    def circle(self, cx, cy, r, colour):
        self._cover(cx - r, cy - r, cx + r, cy + r,
                    lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r0, r1, colour, a0=0.0, a1=360.0):
        """An annulus, optionally only between angles a0..a1 (degrees, 0 = right, y down)."""
        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if not (r0 * r0 <= d <= r1 * r1):
                return False
            ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return a0 <= ang <= a1 if a0 <= a1 else (ang >= a0 or ang <= a1)
        self._cover(cx - r1, cy - r1, cx + r1, cy + r1, inside, colour)

    def polygon(self, pts, colour):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]

        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        self._cover(min(xs), min(ys), max(xs), max(ys), inside, colour)

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self._cover(x0, y0, x1, y1, inside, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny),
                      (x0 - nx, y0 - ny)], colour)
        self.circle(x0, y0, width / 2, colour)
        self.circle(x1, y1, width / 2, colour)

    def png(self, path):
        rows = b"".join(
            b"\x00" + bytes(max(0, min(255, int(round(v)))) for p in self.px[y * self.w:(y + 1) * self.w]
                            for v in p)
            for y in range(self.h))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        data = (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(data)


WHITE = (255, 255, 255, 255)


def slash(c, s):
    # The "off" mark: a bar across the icon, edged so it reads on any backing.
    c.line(s * 0.2, s * 0.2, s * 0.8, s * 0.8, s * 0.13, (60, 60, 60, 255))
    c.line(s * 0.2, s * 0.2, s * 0.8, s * 0.8, s * 0.08, WHITE)


def vibration(off):
    s = 128
    c = Canvas(s, s)
    c.rect(s * 0.36, s * 0.2, s * 0.64, s * 0.8, WHITE, radius=s * 0.05)
    c.rect(s * 0.41, s * 0.27, s * 0.59, s * 0.68, (255, 255, 255, 70))
    for side in (-1, 1):
        for k, (r0, r1) in enumerate(((0.19, 0.23), (0.27, 0.31))):
            a0, a1 = (145, 215) if side < 0 else (325, 35)
            c.ring(s / 2, s / 2, s * r0 + 4, s * r1 + 4, WHITE, a0, a1)
    if off:
        slash(c, s)
    return c


def sound(off):
    s = 128
    c = Canvas(s, s)
    c.rect(s * 0.18, s * 0.38, s * 0.34, s * 0.62, WHITE, radius=s * 0.02)
    c.polygon([(s * 0.3, s * 0.38), (s * 0.52, s * 0.2), (s * 0.52, s * 0.8), (s * 0.3, s * 0.62)],
              WHITE)
    if not off:
        c.ring(s * 0.52, s / 2, s * 0.12, s * 0.17, WHITE, 310, 50)
        c.ring(s * 0.52, s / 2, s * 0.24, s * 0.29, WHITE, 310, 50)
    else:
        c.line(s * 0.64, s * 0.38, s * 0.84, s * 0.62, s * 0.07, WHITE)
        c.line(s * 0.64, s * 0.62, s * 0.84, s * 0.38, s * 0.07, WHITE)
    return c


def finger():
    """A hand pointing down with its index finger (the tip at the bottom centre)."""
    s = 160
    c = Canvas(s, s)
    skin, edge = (255, 214, 170, 255), (120, 72, 40, 255)
    for grow, colour in ((5, edge), (0, skin)):
        g = grow
        c.rect(s * 0.42 - g, s * 0.34 - g, s * 0.58 + g, s * 0.96 + g, colour, radius=s * 0.08 + g)
        c.rect(s * 0.22 - g, s * 0.05 - g, s * 0.78 + g, s * 0.48 + g, colour, radius=s * 0.12 + g)
        for x in (0.22, 0.36, 0.5, 0.64):
            c.rect(s * x - g, s * 0.3 - g, s * (x + 0.14) + g, s * 0.56 + g, colour,
                   radius=s * 0.07 + g)
        c.rect(s * 0.7 - g, s * 0.12 - g, s * 0.9 + g, s * 0.36 + g, colour, radius=s * 0.08 + g)
    c.rect(s * 0.45, s * 0.8, s * 0.55, s * 0.9, (255, 236, 220, 255), radius=s * 0.04)
    return c


def island_scene(c, k=1.0, dx=0.0, dy=0.0):
    """A crane swinging its ball into a house on an island, drawn on a 400-unit square scaled by
    k and moved by (dx, dy)."""
    def p(x, y):
        return (dx + x * k, dy + y * k)

    def rect(x0, y0, x1, y1, colour, radius=0.0):
        c.rect(dx + x0 * k, dy + y0 * k, dx + x1 * k, dy + y1 * k, colour, radius=radius * k)

    def poly(pts, colour):
        c.polygon([p(x, y) for x, y in pts], colour)

    def circle(x, y, r, colour):
        c.circle(dx + x * k, dy + y * k, r * k, colour)

    def line(x0, y0, x1, y1, width, colour):
        c.line(dx + x0 * k, dy + y0 * k, dx + x1 * k, dy + y1 * k, width * k, colour)

    circle(300, 110, 36, (255, 226, 120, 255))
    poly([(20, 300), (380, 300), (340, 360), (60, 360)], (126, 196, 106, 255))
    poly([(60, 360), (340, 360), (300, 380), (100, 380)], (214, 190, 140, 255))
    # The house, a corner already knocked out.
    rect(210, 200, 330, 300, (244, 213, 141, 255))
    poly([(200, 205), (270, 150), (340, 205)], (200, 120, 90, 255))
    rect(240, 240, 270, 270, (111, 183, 233, 255))
    poly([(300, 250), (330, 230), (330, 300), (292, 300)], (126, 196, 106, 255))
    for x, y, r in ((318, 312, 9), (300, 318, 7), (336, 306, 6)):
        rect(x - r, y - r, x + r, y + r, (200, 170, 110, 255))
    # The demolisher and its chain.
    rect(70, 255, 150, 295, (242, 169, 59, 255), radius=8)
    rect(95, 232, 135, 258, (60, 70, 90, 255), radius=5)
    for x in (85, 135):
        circle(x, 298, 12, (40, 44, 52, 255))
    line(118, 238, 205, 215, 4, (60, 60, 60, 255))
    circle(212, 214, 22, (60, 66, 80, 255))
    circle(205, 206, 6, (120, 130, 150, 255))
    for ex, ey in ((30, -20), (38, 4), (26, 24)):
        line(238 + ex * 0.3, 214 + ey * 0.3, 238 + ex, 214 + ey, 4, WHITE)


def loading_picture():
    """The loading screen's picture: the island scene on a round patch of sky."""
    w, h = 400, 400
    c = Canvas(w, h)
    c.circle(w / 2, h / 2, 196, (158, 216, 240, 255))
    island_scene(c)
    return c


def app_icon(size):
    """The page's icon on a phone's home screen: the island scene on an opaque square of sky,
    kept inside the middle four fifths that launchers never crop."""
    c = Canvas(size, size, (158, 216, 240, 255))
    k = size / 400 * 0.8
    island_scene(c, k, size * 0.1, size * 0.1 - 20 * k)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "vibration_on.png": vibration(False), "vibration_off.png": vibration(True),
        "sound_on.png": sound(False), "sound_off.png": sound(True),
        "finger.png": finger(), "loading.png": loading_picture(),
    }
    for name, canvas in pictures.items():
        canvas.png(os.path.join(OUT, name))
    for size in (192, 512):
        app_icon(size).png(os.path.join(WEB_OUT, "icon-%d.png" % size))


if __name__ == "__main__":
    main()
