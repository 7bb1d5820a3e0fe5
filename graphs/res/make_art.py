#!/usr/bin/python3
"""Draws the indicator summation page's fifteen 16-pixel state images on the magenta key colour:
check-box squares (empty, ticked, ticked in grey) for the moving averages and the raw data, round
buttons (empty, with a dot) for the four exclusive categories, and a grey filled square.

Run from this folder; it rewrites indicator_states.bmp beside it."""
import os
import sys

# The 24-bit bitmap writer of the main frame's art.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "core", "res"))
from make_art import KEY, bmp  # noqa: E402


WHITE = (255, 255, 255)
GREY = (128, 128, 128)
# The tab colours of the categories.
OLIVE = (127, 127, 0)
GREEN = (30, 110, 30)
BLUE = (30, 30, 180)
RED = (240, 30, 30)
PURPLE = (208, 40, 208)
MAROON = (127, 0, 0)


def square(colour, tick):
    """A framed white box; tick None, or the colour of its tick."""
    def px(x, y):
        if x < 2 or x > 13 or y < 2 or y > 13:
            return KEY
        if x in (2, 13) or y in (2, 13):
            return colour
        if tick is not None:
            # A tick from (4, 8) down to (6, 10) and up to (11, 5), two pixels thick.
            for t in (0, 1):
                if 4 <= x <= 6 and y == x + 4 - t:
                    return tick
                if 6 <= x <= 11 and y == 16 - x - t:
                    return tick
        return WHITE
    return px


def circle(colour, dot):
    def px(x, y):
        d = (x - 7.5) ** 2 + (y - 7.5) ** 2
        if d > 36:
            return KEY
        if d > 25:
            return colour
        if dot and d <= 6.5:
            return colour
        return WHITE
    return px


def filled(colour):
    return lambda x, y: colour if 2 <= x <= 13 and 2 <= y <= 13 else KEY


IMAGES = [
    square(OLIVE, None), square(OLIVE, OLIVE), square(OLIVE, GREY),
    circle(GREEN, False), circle(GREEN, True),
    circle(BLUE, False), circle(BLUE, True),
    circle(RED, False), circle(RED, True),
    circle(PURPLE, False), circle(PURPLE, True),
    square(MAROON, None), square(MAROON, MAROON), square(MAROON, GREY),
    filled(GREY),
]

bmp("indicator_states.bmp", 16 * len(IMAGES), 16, lambda x, y: IMAGES[x // 16](x % 16, y))
