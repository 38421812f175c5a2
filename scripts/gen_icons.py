#!/usr/bin/env python3
"""Draws the game's application icon at the desktop's usual sizes into packaging/icons/
(rubble-N.png, RGBA): a wrecking ball swinging into a house under a round-cornered sky. Uses
the drawing canvas of gen_images.py. Run it after changing the drawing here
(python3 scripts/gen_icons.py) and commit the pictures it wrote."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_images import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons")
SIZES = (16, 32, 48, 64, 128, 256, 512)


def icon(s):
    c = Canvas(s, s)
    u = s / 64.0  # drawn on a 64-unit grid
    c.rect(2 * u, 2 * u, 62 * u, 62 * u, (110, 190, 235, 255), radius=12 * u)
    c.rect(2 * u, 44 * u, 62 * u, 62 * u, (118, 190, 96, 255), radius=12 * u)
    c.rect(2 * u, 44 * u, 62 * u, 50 * u, (118, 190, 96, 255))
    # The house, its corner knocked out.
    c.rect(30 * u, 26 * u, 54 * u, 46 * u, (246, 214, 140, 255))
    c.polygon([(27 * u, 28 * u), (42 * u, 15 * u), (57 * u, 28 * u)], (204, 96, 72, 255))
    c.rect(36 * u, 32 * u, 42 * u, 38 * u, (90, 150, 210, 255))
    c.polygon([(47 * u, 34 * u), (54 * u, 30 * u), (54 * u, 46 * u), (45 * u, 46 * u)],
              (118, 190, 96, 255))
    # The chain and the ball.
    c.line(8 * u, 8 * u, 22 * u, 30 * u, max(1.0, 2.2 * u), (60, 62, 70, 255))
    c.circle(24 * u, 34 * u, 9 * u, (52, 58, 72, 255))
    c.circle(21 * u, 31 * u, 2.6 * u, (140, 150, 170, 255))
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    for s in SIZES:
        icon(s).png(os.path.join(OUT, "rubble-%d.png" % s))


if __name__ == "__main__":
    main()
