#!/usr/bin/python3
"""Draws the summation view's icon strip: eleven 16-pixel icons on magenta (arrows, flags, faces,
a warning triangle) in the order the view indexes them.

Run from this folder; it rewrites summation.bmp beside it."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "app", "core", "res"))
from make_art import KEY, bmp  # noqa: E402

GREEN = (0, 160, 60)
RED = (220, 20, 20)
YELLOW = (250, 200, 0)
GREY = (150, 150, 150)
DARK = (40, 40, 40)


def arrow(x, y, up, colour):
    # A triangle head over a stem.
    yy = y if up else 15 - y
    if 1 <= yy <= 7 and abs(x - 7.5) <= (yy - 0.5):
        return colour
    if 8 <= yy <= 14 and 5 <= x <= 10:
        return colour
    return KEY


def flag(x, y, colour):
    if x in (2, 3) and 1 <= y <= 15:
        return DARK
    if 4 <= x <= 13 and 2 <= y <= 8:
        return colour
    return KEY


def face(x, y, colour, mood):
    d = math.hypot(x - 7.5, y - 7.5)
    if d > 7.2:
        return KEY
    if d > 6.2:
        return DARK
    if (x in (5, 10)) and y in (5, 6):
        return DARK
    # The mouth: a curve up (smile), down (sad) or flat.
    if 4 <= x <= 11:
        t = (x - 7.5) / 3.5
        mouth = 10.5 + (-1.5 * (1 - t * t) if mood < 0 else 1.5 * (1 - t * t) if mood > 0 else 0)
        if abs(y - mouth) < 0.8:
            return DARK
    return colour


def warning(x, y):
    if 1 <= y <= 14 and abs(x - 7.5) <= (y - 0.5) / 2 + 0.5:
        if x in (7, 8) and (4 <= y <= 9 or y in (11, 12)):
            return DARK
        return YELLOW
    return KEY


ICONS = [
    lambda x, y: arrow(x, y, True, GREEN),
    lambda x, y: arrow(x, y, False, RED),
    lambda x, y: flag(x, y, RED),
    lambda x, y: flag(x, y, YELLOW),
    lambda x, y: flag(x, y, GREEN),
    lambda x, y: face(x, y, RED, -1),
    lambda x, y: face(x, y, YELLOW, -1),
    lambda x, y: face(x, y, GREY, 0),
    lambda x, y: face(x, y, YELLOW, 1),
    lambda x, y: face(x, y, GREEN, 1),
    warning,
]

bmp("summation.bmp", 16 * len(ICONS), 16, lambda x, y: ICONS[x // 16](x % 16, y))
