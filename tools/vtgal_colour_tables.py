#!/usr/bin/env python3
"""Computes the renderer's blend and shade tables with exact fractions.

Each entry is the palette index whose colour is nearest (smallest squared RGB
distance) to the blended or shaded colour, the lower index winning a tie. The
palette is built here from the ISO 11783-6 standard colours and the display's
own colours 232..255, independently of the program's table. The output (one
line per table: its name and 256 indexes) is what the renderer's tests compare
against; the renderer's few fixed exceptions are not applied here.

Usage: vtgal_colour_tables.py > colour_tables.txt
"""
from fractions import Fraction

STANDARD = [
    (0, 0, 0), (255, 255, 255), (0, 153, 0), (0, 153, 153), (153, 0, 0), (153, 0, 153), (153, 153, 0),
    (204, 204, 204), (153, 153, 153), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0), (255, 0, 255),
    (255, 255, 0), (0, 0, 153),
]
OWN = [
    (255, 255, 182), (157, 152, 124), (58, 56, 24), (228, 220, 180), (194, 189, 161), (52, 110, 26),
    (255, 223, 0), (17, 17, 17), (34, 34, 34), (68, 68, 68), (85, 85, 85), (119, 119, 119), (136, 136, 136),
    (170, 170, 170), (187, 187, 187), (221, 221, 221), (238, 238, 238), (0, 0, 25), (0, 0, 76), (0, 0, 127),
    (0, 0, 178), (0, 0, 229), (66, 254, 254), (66, 254, 254),
]
PALETTE = STANDARD + [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)] + OWN
assert len(PALETTE) == 256


def nearest(colour):
    best = None
    for index, p in enumerate(PALETTE):
        d = sum((Fraction(p[c]) - colour[c]) ** 2 for c in range(3))
        if best is None or d < best[0]:
            best = (d, index)
    return best[1]


def blend(target, alpha):
    t = PALETTE[target]
    return [nearest([alpha * t[c] + (1 - alpha) * p[c] for c in range(3)]) for p in PALETTE]


def main():
    tables = [
        ("palette", [v for p in PALETTE for v in p]),
        ("black", blend(0, Fraction(80, 100))),
        ("red", blend(12, Fraction(35, 100))),
        ("lime", blend(10, Fraction(35, 100))),
        ("blue", blend(9, Fraction(35, 100))),
        ("white", blend(1, Fraction(35, 100))),
        ("shade", [nearest([Fraction(80, 100) * p[c] for c in range(3)]) for p in PALETTE]),
    ]
    for name, values in tables:
        print(name, " ".join(str(v) for v in values))


if __name__ == "__main__":
    main()
