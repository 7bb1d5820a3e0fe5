#!/usr/bin/python3
"""Draws the main frame's icons and bitmaps: simple shapes on a key-coloured background.

Run from this folder; it rewrites the .bmp and .ico files beside it."""
import math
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
        bits = 0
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


# ---- glyphs: each answers a colour or None at (x, y) inside a cell of size s --------------------
def g_page(x, y, s):  # new file: a page with a folded corner
    m = s // 6
    if m <= x < s - m and m // 2 <= y < s - m // 2:
        if x > s - 2 * m and y < m * 2 and (x - (s - 2 * m)) > y - m // 2:
            return None
        edge = x in (m, s - m - 1) or y in (m // 2, s - m // 2 - 1)
        return (40, 60, 110) if edge else (250, 250, 250)
    return None


def g_folder(x, y, s):
    m = s // 7
    if m <= x < s - m and s // 3 <= y < s - m:
        return (200, 150, 40) if y > s // 3 + 1 else (150, 100, 20)
    if m <= x < s // 2 and s // 4 <= y < s // 3:
        return (150, 100, 20)
    return None


def g_disk(x, y, s):
    m = s // 7
    if m <= x < s - m and m <= y < s - m:
        if s // 3 <= x < s - s // 3 and m <= y < s // 3:
            return (220, 220, 230)
        return (40, 70, 150)
    return None


def g_printer(x, y, s):
    m = s // 7
    if m <= x < s - m and s // 3 <= y < s - s // 3:
        return (90, 90, 100)
    if s // 4 <= x < s - s // 4 and m <= y < s - m:
        return (245, 245, 245)
    return None


def g_play(x, y, s):  # start training: a green triangle pointing right
    m = s // 5
    if m <= x < s - m:
        half = (s - m - 1 - x) / 2
        c = (s - 1) / 2
        if abs(y - c) <= half + 0.5:
            return (30, 150, 50)
    return None


def g_stop(x, y, s):  # stop training: a red square
    m = s // 4
    if m <= x < s - m and m <= y < s - m:
        return (190, 30, 30)
    return None


def g_reload(x, y, s):  # a ring with a gap
    c = (s - 1) / 2
    d = math.hypot(x - c, y - c)
    if s * 0.22 <= d <= s * 0.38 and not (x > c and y < c - 1):
        return (20, 120, 160)
    if x > c and s * 0.08 <= y < c and abs(x - c - s * 0.3) < s * 0.12:
        return (20, 120, 160)
    return None


def g_globe(x, y, s):
    c = (s - 1) / 2
    d = math.hypot(x - c, y - c)
    if d <= s * 0.4:
        if abs(x - c) < 0.8 or abs(y - c) < 0.8 or abs(d - s * 0.4) < 0.8:
            return (20, 70, 140)
        return (120, 180, 230)
    return None


def g_chart(x, y, s):  # bars rising to the right
    m = s // 6
    w = max(1, (s - 2 * m) // 4)
    for i in range(3):
        left = m + i * (w + 1) + i
        top = s - m - (i + 1) * (s - 2 * m) // 3
        if left <= x < left + w + 1 and top <= y < s - m:
            return ((40, 140, 60), (200, 150, 30), (40, 80, 170))[i]
    return None


def g_lens(x, y, s):  # quick analysis: a magnifier
    c = s * 0.42
    d = math.hypot(x - c, y - c)
    if s * 0.2 <= d <= s * 0.3:
        return (50, 50, 60)
    if d < s * 0.2:
        return (200, 230, 250)
    if x > c and y > c and abs((x - c) - (y - c)) < 1.2 and d < s * 0.6:
        return (120, 70, 20)
    return None


def g_wave(x, y, s):  # cycle analysis
    c = (s - 1) / 2
    v = c - math.sin((x / (s - 1)) * 2 * math.pi) * s * 0.3
    if abs(y - v) < 1.1 and s // 8 <= x < s - s // 8:
        return (150, 40, 150)
    return None


def g_calc(x, y, s):
    m = s // 6
    if m <= x < s - m and m // 2 <= y < s - m // 2:
        if m + 2 <= x < s - m - 2 and m // 2 + 2 <= y < s // 3:
            return (170, 220, 170)
        if (x - m) % 3 == 2 and (y - s // 3) % 3 == 2 and y > s // 3:
            return (240, 240, 240)
        return (70, 70, 90)
    return None


def g_funnel(x, y, s):  # screener
    m = s // 7
    if m <= y < s // 2:
        if m + (y - m) * 0.5 <= x < s - m - (y - m) * 0.5:
            return (60, 110, 180)
    elif s // 2 <= y < s - m and s * 0.42 <= x < s * 0.58:
        return (60, 110, 180)
    return None


def g_download(x, y, s):  # an arrow pointing down onto a tray
    c = (s - 1) / 2
    m = s // 6
    if s - m - 2 <= y < s - m and m <= x < s - m:
        return (70, 70, 80)
    if m <= y < s // 2 and abs(x - c) < s * 0.12:
        return (30, 120, 60)
    if s // 2 <= y < s - m - 2 and abs(x - c) <= (s - m - 3 - y) + 0.5:
        return (30, 120, 60)
    return None


def g_delete(x, y, s):  # a red cross
    m = s // 5
    if m <= x < s - m and m <= y < s - m and (abs(x - y) < 1.5 or abs(x + y - (s - 1)) < 1.5):
        return (200, 30, 30)
    return None


def g_info(x, y, s):  # a blue disc with a white "i"
    c = (s - 1) / 2
    if math.hypot(x - c, y - c) > s * 0.42:
        return None
    if abs(x - c) < 1 and (s * 0.42 <= y < s * 0.78 or s * 0.22 <= y < s * 0.34):
        return (255, 255, 255)
    return (40, 90, 180)


def tagged(glyph, colour):  # a glyph with a coloured bar down its left edge
    def g(x, y, s):
        if x < max(2, s // 7) and s // 6 <= y < s - s // 6:
            return colour
        return glyph(x, y, s)
    return g


PREDICTION = (40, 80, 200)
TRADE = (230, 130, 20)


def g_home(x, y, s):  # a house
    c = (s - 1) / 2
    m = s // 6
    if y < s // 2 and m // 2 <= y and abs(x - c) <= (y - m // 2) + 0.5:
        return (170, 40, 40)
    if s // 2 <= y < s - m and 2 * m <= x < s - 2 * m:
        if abs(x - c) < s * 0.1 and y >= s - m - s // 3:
            return (110, 70, 30)
        return (235, 225, 190)
    return None


def g_away(x, y, s):  # a suitcase
    m = s // 6
    if s // 3 <= y < s - m and m <= x < s - m:
        return (120, 80, 40) if y != s // 2 else (80, 50, 20)
    if m + 1 <= y < s // 3 and s * 0.35 <= x < s * 0.65 and not (y > m + 1 and s * 0.42 <= x < s * 0.58):
        return (80, 50, 20)
    return None


def upload(on):
    def g(x, y, s):  # an arrow pointing up from a tray, struck through when off
        c = (s - 1) / 2
        m = s // 6
        colour = (30, 120, 60) if on else (120, 120, 120)
        if not on and abs(x - y) < 1.2 and m <= x < s - m:
            return (200, 30, 30)
        if s - m - 2 <= y < s - m and m <= x < s - m:
            return (70, 70, 80)
        if s // 2 - 1 <= y < s - m - 3 and abs(x - c) < s * 0.12:
            return colour
        if m <= y < s // 2 - 1 and abs(x - c) <= (y - m) + 0.5:
            return colour
        return None
    return g


# The standard bars' buttons in their order: files, print, the training pairs, data, online, and
# the home and upload pairs (one of each pair shows at a time).
STANDARD = [g_page, g_folder, g_disk, g_printer, g_play, g_stop,
            tagged(g_play, PREDICTION), tagged(g_play, TRADE), tagged(g_stop, PREDICTION), tagged(g_stop, TRADE),
            g_reload, g_globe, g_home, g_away, upload(True), upload(False)]
def g_star(x, y, s):  # brokerage ratings
    c = (s - 1) / 2
    a = math.atan2(y - c, x - c) + math.pi / 2
    r = math.hypot(x - c, y - c)
    edge = s * (0.22 + 0.22 * abs(math.cos(a * 5 / 2)))
    return (230, 170, 20) if r <= edge else None


def g_coin(x, y, s):  # earnings: a coin with a bar across
    c = (s - 1) / 2
    d = math.hypot(x - c, y - c)
    if d > s * 0.4:
        return None
    if abs(x - c) < 1 and s * 0.2 <= y < s * 0.8:
        return (120, 90, 10)
    return (220, 180, 40) if d < s * 0.33 else (150, 110, 20)


def polyline(points, colour, width=1.0):
    """A glyph of straight strokes through the points, given as fractions of the cell."""
    def g(x, y, s):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            ax, ay, bx, by = ax * (s - 1), ay * (s - 1), bx * (s - 1), by * (s - 1)
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - ax - t * dx, y - ay - t * dy) <= width * 0.75:
                return colour
        return None
    return g


def sine(shift):
    return [(0.1 + 0.8 * i / 12, 0.5 - 0.3 * math.sin(2 * math.pi * i / 12 + shift)) for i in range(13)]


def layered(*glyphs):
    def g(x, y, s):
        for glyph in glyphs:
            c = glyph(x, y, s)
            if c is not None:
                return c
        return None
    return g


g_drawdown = polyline([(0.1, 0.6), (0.45, 0.2), (0.9, 0.85)], (190, 30, 30))
g_zigzag = polyline([(0.1, 0.5), (0.25, 0.15), (0.4, 0.8), (0.55, 0.25), (0.7, 0.75), (0.9, 0.35)],
                    (200, 100, 20))
g_autocorr = layered(polyline(sine(0), (150, 40, 150)), polyline(sine(1.2), (40, 140, 60)))
g_crosscorr = layered(polyline(sine(0), (150, 40, 150)), polyline(sine(math.pi), (40, 90, 180)))


def g_octagon(x, y, s):  # stops and exits
    c = (s - 1) / 2
    dx, dy = abs(x - c), abs(y - c)
    r = s * 0.42
    if dx <= r and dy <= r and dx + dy <= r * 1.42:
        return (255, 255, 255) if abs(y - c) < 1 and dx < r * 0.6 else (200, 30, 30)
    return None


def g_delta(x, y, s):  # price difference: a triangle outline
    m = s // 6
    c = (s - 1) / 2
    if m <= y < s - m:
        half = (y - m) * 0.6
        if abs(x - c) <= half + 0.5 and (abs(abs(x - c) - half) < 1.2 or y >= s - m - 2):
            return (40, 90, 180)
    return None


def g_dice(x, y, s):  # chance of success
    m = s // 6
    if not (m <= x < s - m and m <= y < s - m):
        return None
    for px, py in ((0.3, 0.3), (0.5, 0.5), (0.7, 0.7)):
        if math.hypot(x - px * (s - 1), y - py * (s - 1)) < s * 0.08:
            return (20, 20, 20)
    return (245, 245, 245) if m < x < s - m - 1 and m < y < s - m - 1 else (60, 60, 60)


# The tools bar's first six, then the rest of the tools in the order of their views.
TOOLS = [g_lens, g_chart, g_funnel, g_calc, g_wave, g_globe,
         g_star, g_coin, g_drawdown, g_octagon, g_delta, g_autocorr,
         g_crosscorr, g_zigzag, g_dice]
# The main view's hidden bar: its images go to the menu items of the same commands. Images 0 and 1
# are the training toggles' "stop" and "start" looks.
MAIN = [g_stop, g_play, g_page, g_folder, g_disk, g_printer, g_reload, g_download, g_globe, g_delete, g_info]
FACE = (192, 192, 192)  # a tool bar resource's background: drawn as the button face


def strip(glyphs, size, height, disabled=False, mask=False, key=KEY):
    def px(x, y):
        g = glyphs[x // size]
        off = (size - height) // 2 if height < size else 0
        c = g(x % size, y + off, size) if 0 <= y + off < size else None
        if mask:
            return (255, 255, 255) if c is None else (0, 0, 0)
        if c is None:
            return key
        if disabled:
            grey = (c[0] * 30 + c[1] * 59 + c[2] * 11) // 100
            grey = 128 + grey // 3
            return (grey, grey, grey)
        return c
    return px


def write_bars():
    for name, glyphs, size in (("std22", STANDARD, 22), ("std16", STANDARD, 16), ("tools", TOOLS, 16)):
        w = size * len(glyphs)
        bmp(f"{name}.bmp", w, size, strip(glyphs, size, size))
        if name != "tools":
            bmp(f"{name}_disabled.bmp", w, size, strip(glyphs, size, size, disabled=True))
            bmp(f"{name}_mask.bmp", w, size, strip(glyphs, size, size, mask=True))
    bmp("mainbar.bmp", 16 * len(MAIN), 16, strip(MAIN, 16, 16, key=FACE))


def write_pane_strip():
    # Seven 16-pixel images, one per data state: 0 offline (grey), 1 connecting (yellow),
    # 2 delayed (orange), 3 waiting (yellow), 4 real time (green), 5 lost (red), 6 not used (grey).
    colours = [(128, 128, 128), (230, 200, 40), (240, 140, 20), (230, 200, 40),
               (30, 170, 60), (200, 40, 40), (160, 160, 160)]

    def px(x, y):
        i, cx = divmod(x, 16)
        d = math.hypot(cx - 7.5, y - 7.5)
        if d <= 5.5:
            return (40, 40, 40) if d > 4.5 else colours[i]
        return KEY
    bmp("panestrip.bmp", 16 * len(colours), 16, px)


def frame_icon(x, y, s):
    """A rounded blue square holding a white Z."""
    r = s * 0.2
    cx = min(max(x, r), s - 1 - r)
    cy = min(max(y, r), s - 1 - r)
    if math.hypot(x - cx, y - cy) > r:
        return (0, 0, 0, 0)
    m = s // 4
    t = max(1, s // 8)
    inside = m <= x < s - m and m <= y < s - m
    if inside and (y < m + t or y >= s - m - t):
        return (255, 255, 255, 255)
    if inside:
        # the diagonal from top right to bottom left
        u = (x - m) / (s - 2 * m - 1)
        v = 1 - (y - m) / (s - 2 * m - 1)
        if abs(u - v) * (s - 2 * m) <= t * 0.9:
            return (255, 255, 255, 255)
    shade = int(60 + 80 * y / s)
    return (20, shade, 170, 255)


def training_icon(phase):
    """The frame icon's square with a ring whose lit segment moves on a fifth per phase."""
    def px(x, y):
        s = 16
        c = 7.5
        d = math.hypot(x - c, y - c)
        if d > 7.5:
            return (0, 0, 0, 0)
        if d >= 4.5:
            a = (math.degrees(math.atan2(y - c, x - c)) + 90) % 360
            lit = int(a // 72) == phase
            return (255, 200, 30, 255) if lit else (40, 70, 160, 255)
        if d >= 3:
            return (0, 0, 0, 0)
        return (240, 240, 240, 255)
    return px


def main():
    write_bars()
    write_pane_strip()
    ico("mainframe.ico", 16, lambda x, y: frame_icon(x, y, 16))
    ico("tray.ico", 16, lambda x, y: frame_icon(x, y, 16))
    for phase in range(5):
        ico(f"training{phase}.ico", 16, training_icon(phase))


if __name__ == "__main__":
    main()
