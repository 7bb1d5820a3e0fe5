#!/usr/bin/python3
"""Draws the real-time list dialogs' art: the row-height strips of their lists and the window icon.

Run from this folder; it rewrites the .bmp and .ico files beside it."""
import os
import sys

# The 24-bit bitmap and 32-bit icon writers of the main frame's art.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "core", "res"))
from make_art import KEY, bmp, ico  # noqa: E402


# The lists' images only give their rows a height of 17 pixels: two transparent cells.
bmp("rowheight.bmp", 34, 17, lambda x, y: KEY)
bmp("headerrows.bmp", 34, 17, lambda x, y: KEY)


def icon(x, y):
    """A ticker tape: three bars, rising, on a dark tile."""
    if x in (0, 15) or y in (0, 15):
        return (30, 40, 60, 255)
    bars = ((2, 5, 9, (0, 200, 50)), (6, 9, 6, (245, 0, 0)), (10, 13, 3, (0, 200, 50)))
    for x0, x1, top, colour in bars:
        if x0 <= x <= x1 and top <= y <= 13:
            return colour + (255,)
    return (235, 240, 245, 255)


ico("realtime.ico", 16, icon)
