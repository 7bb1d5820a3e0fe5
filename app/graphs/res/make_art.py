#!/usr/bin/python3
"""Draws the real-time list dialogs' art: the row-height strips of their lists and the window icon.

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
