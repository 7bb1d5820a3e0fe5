#!/usr/bin/python3
"""Draws the updater's art: the three status images, the about box's picture and the window icon.

Run from this folder; it rewrites the .bmp and .ico files beside it."""
import os
import sys

# The 24-bit bitmap and 32-bit icon writers of the main frame's art.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "core", "res"))
from make_art import KEY, bmp, ico  # noqa: E402


def disc(x, y, s):
    c = (s - 1) / 2
    return (x - c) ** 2 + (y - c) ** 2 <= (s / 2 - 1.5) ** 2


# Bitmap 501: yellow (listed or downloading), green (current or downloaded), red (newer available).
STATUS = [(255, 210, 0), (0, 170, 60), (220, 30, 30)]
bmp("status.bmp", 48, 16, lambda x, y: STATUS[x // 16] if disc(x % 16, y, 16) else KEY)


# Bitmap 500: a down arrow into a tray, the about box's picture.
def about(x, y):
    if 10 <= x < 22 and 3 <= y < 14:
        return (0, 75, 100)
    if 14 <= y < 22 and abs(x - 15.5) <= 22 - y:
        return (0, 75, 100)
    if 24 <= y < 28 and 3 <= x < 29:
        return (90, 90, 90)
    return (255, 255, 255)


bmp("about.bmp", 32, 32, about)
ico("patchpilot.ico", 32, lambda x, y: (about(x, y) + (0 if about(x, y) == (255, 255, 255) else 255,)))
