#!/usr/bin/python3
"""Draws the updater's art: the three status images, the about box's picture and the window icon.

Run from this folder; it rewrites the .bmp and .ico files beside it."""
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


def ico(path, size, px):
    """32-bit icon; px(x, y) -> (r, g, b, a)."""
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = px(x, y)
            xor += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    andm = bytearray()
    for y in range(size - 1, -1, -1):
        line = bytearray(mask_row)
        for x in range(size):
            if px(x, y)[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        andm += line
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
    body = info + xor + andm
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(body), 22)
    open(path, "wb").write(head + entry + body)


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
