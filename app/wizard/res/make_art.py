#!/usr/bin/python3
"""Draws the wizard's and the small dialogs' bitmaps: simple shapes on a key-coloured background.

Run from this folder; it rewrites the .bmp files beside it."""
import struct

KEY = (255, 0, 255)


def bmp(path, w, h, px):
    """24-bit bottom-up BMP; px(x, y) -> (r, g, b)."""
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = px(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(head + info + data)


def logo(x, y):
    # A rising line of three bars in a rounded square.
    if not (2 <= x < 46 and 2 <= y < 46):
        return KEY
    for i, top in enumerate((30, 20, 10)):
        if 8 + i * 12 <= x < 16 + i * 12 and top <= y < 40:
            return (255, 255, 255)
    return (94, 0, 104)


def tree_images(x, y):
    # 0: a folder for a parent, 1: a page.
    image, x = divmod(x, 17)
    if image == 0:
        if 2 <= x < 15 and 5 <= y < 14:
            return (230, 190, 80)
        if 2 <= x < 8 and 3 <= y < 5:
            return (230, 190, 80)
        return KEY
    if 4 <= x < 13 and 2 <= y < 15:
        if 6 <= x < 11 and y in (5, 8, 11):
            return (90, 90, 120)
        return (255, 255, 255) if 5 <= x < 12 and 3 <= y < 14 else (90, 90, 120)
    return KEY


def banner(x, y):
    # A band that fades from the violet of the logo to white.
    t = x / 399.0
    return tuple(int(a + (255 - a) * t) for a in (94, 0, 104))


bmp("wizard_logo.bmp", 48, 48, logo)
bmp("wizard_tree.bmp", 34, 16, tree_images)
bmp("error_banner.bmp", 400, 40, banner)
