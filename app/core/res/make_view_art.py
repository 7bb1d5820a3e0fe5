#!/usr/bin/python3
"""Draws the main view's navigation images and its file tool bar's buttons.

Run from this folder; it rewrites navimages.bmp, navimages_disabled.bmp, navimages_mask.bmp and
filebar.bmp beside it. The glyphs and the writer are make_art.py's."""
import sys

sys.dont_write_bytecode = True
from make_art import KEY, bmp, g_folder, g_page, strip

# One 16-pixel tile per image number the navigation tree uses (the servers name numbers up to the
# fifties): a square in one of eight colours with a mark in one of eight places.
COUNT = 64
SIZE = 16
PALETTE = [(30, 90, 200), (30, 150, 70), (200, 120, 20), (170, 40, 40),
           (120, 60, 170), (20, 140, 150), (150, 130, 20), (80, 80, 90)]


def tile(index):
    colour = PALETTE[index % len(PALETTE)]
    mark = index // len(PALETTE)

    def px(x, y):
        if not (2 <= x < 14 and 2 <= y < 14):
            return None
        if x in (2, 13) or y in (2, 13):
            return (30, 30, 40)
        # the mark: a light 3 x 3 square in one of eight places round the centre
        spots = [(4, 4), (9, 4), (4, 9), (9, 9), (6, 4), (4, 6), (9, 6), (6, 9)]
        sx, sy = spots[mark % len(spots)]
        if sx <= x < sx + 3 and sy <= y < sy + 3:
            return (250, 250, 250)
        return colour
    return px


def tiles(disabled=False, mask=False):
    glyphs = [(lambda g: lambda x, y, size: g(x, y))(tile(i)) for i in range(COUNT)]
    return strip(glyphs, SIZE, SIZE, disabled=disabled, mask=mask)


def main():
    width = SIZE * COUNT
    bmp("navimages.bmp", width, SIZE, tiles())
    bmp("navimages_disabled.bmp", width, SIZE, tiles(disabled=True))
    bmp("navimages_mask.bmp", width, SIZE, tiles(mask=True))
    # The file tool bar: a view (a page) and a group of views (a folder), 16 x 15.
    bmp("filebar.bmp", 32, 15, strip([g_page, g_folder], 16, 15))


if __name__ == "__main__":
    main()
