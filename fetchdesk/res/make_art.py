#!/usr/bin/python3
"""Draws the data retrieval program's tool bar and icon: simple shapes on a key-coloured
background.

Run from this folder; it rewrites toolbar.bmp, toolbar_mask.bmp and fetchdesk.ico beside it."""
import os
import sys

# The main frame's art script writes the same formats.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "core", "res"))
from make_art import KEY, bmp, ico  # noqa: E402

S = 22


# ---- glyphs: a colour or None at (x, y) of a 22-pixel cell --------------------------------------
def page(x, y):
    if 5 <= x <= 16 and 3 <= y <= 18:
        if x == 5 or x == 16 or y == 3 or y == 18:
            return (64, 64, 64)
        return (255, 255, 255)
    return None


def folder(x, y):
    if 3 <= x <= 18 and 7 <= y <= 17:
        return (128, 96, 0) if x in (3, 18) or y in (7, 17) else (240, 200, 80)
    if 3 <= x <= 9 and 5 <= y <= 6:
        return (128, 96, 0)
    return None


def disk(x, y):
    if 4 <= x <= 17 and 4 <= y <= 17:
        if 7 <= x <= 14 and 4 <= y <= 8:
            return (220, 220, 220)
        return (30, 60, 150)
    return None


def disk_as(x, y):
    c = disk(x, y)
    if 13 <= x <= 19 and 13 <= y <= 19 and (x - 13 == y - 13 or x - 13 == 19 - y):
        return (200, 0, 0)
    return c


def lens(x, y):
    d = (x - 9) ** 2 + (y - 9) ** 2
    if 20 <= d <= 36:
        return (40, 40, 40)
    if d < 20:
        return (170, 220, 255)
    if x >= 13 and y >= 13 and abs(x - y) <= 1 and x <= 18:
        return (90, 60, 20)
    return None


def plus(x, y):
    if (9 <= x <= 12 and 4 <= y <= 17) or (4 <= x <= 17 and 9 <= y <= 12):
        return (0, 150, 0)
    return None


def cross(x, y):
    if 5 <= x <= 16 and 5 <= y <= 16 and (abs(x - y) <= 1 or abs(x - (21 - y)) <= 1):
        return (210, 0, 0)
    return None


def cross_all(x, y):
    if 3 <= x <= 18 and 3 <= y <= 18 and (x in (3, 18) or y in (3, 18)):
        return (120, 0, 0)
    return cross(x, y)


def broom(x, y):
    if 12 <= y <= 18 and 5 + (18 - y) // 2 <= x <= 16 - (18 - y) // 2 + 2:
        return (200, 160, 40) if x % 2 else (150, 110, 20)
    if 3 <= y <= 11 and abs(x - (14 - (y - 3) // 3)) <= 0:
        return (100, 60, 20)
    if 3 <= y <= 11 and x == 14 - (y - 3) // 3 + 1:
        return (100, 60, 20)
    return None


GLYPHS = [page, folder, disk, disk_as, lens, plus, cross, cross_all, broom]


def strip(x, y):
    c = GLYPHS[x // S](x % S, y)
    return KEY if c is None else c


def strip_mask(x, y):
    return (255, 255, 255) if GLYPHS[x // S](x % S, y) is None else (0, 0, 0)


def icon(x, y):
    # A blue disc with a white arrow pointing down onto a tray: data being fetched.
    d = (x - 15.5) ** 2 + (y - 15.5) ** 2
    if d > 15.5 ** 2:
        return (0, 0, 0, 0)
    if 13 <= x <= 18 and 6 <= y <= 16:
        return (255, 255, 255, 255)
    if 17 <= y <= 22 and abs(x - 15.5) <= 22 - y + 0.5:
        return (255, 255, 255, 255)
    if 24 <= y <= 25 and 8 <= x <= 23:
        return (255, 255, 255, 255)
    return (20, 90, 190, 255)


bmp("toolbar.bmp", S * len(GLYPHS), S, strip)
bmp("toolbar_mask.bmp", S * len(GLYPHS), S, strip_mask)
ico("fetchdesk.ico", 32, icon)
