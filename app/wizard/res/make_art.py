#!/usr/bin/python3
"""Draws the wizard's and the small dialogs' bitmaps: simple shapes on a key-coloured background.

Run from this folder; it rewrites the .bmp files beside it."""
import os
import sys

# The 24-bit bitmap writer of the main frame's art.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "core", "res"))
from make_art import KEY, bmp  # noqa: E402

# The toolbar's face behind the buttons of the training offers.
FACE = (236, 233, 216)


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


def round_button(colour, letter_rows):
    """A 22x22 round toolbar button on the toolbar's face, with a letter drawn from rows of '#'."""
    def px(x, y):
        dx, dy = x - 10.5, y - 10.5
        if dx * dx + dy * dy > 110:
            return FACE
        lx, ly = x - 7, y - 5
        if 0 <= ly < len(letter_rows) and 0 <= lx < len(letter_rows[0]) and letter_rows[ly][lx] == "#":
            return (255, 255, 255)
        return colour
    return px


P = ["#####...", "##..##..", "##..##..", "#####...", "##......", "##......", "##......", "##......",
     "##......", "##......", "##......", "##......"]
T = ["########", "########", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
     "...##...", "...##...", "...##...", "...##..."]


def warning(x, y):
    # A red disc with a white bar and dot, on the banner's white.
    dx, dy = x - 15.5, y - 15.5
    if dx * dx + dy * dy > 225:
        return (255, 255, 255)  # the error dialog's banner
    if 14 <= x < 18 and (6 <= y < 19 or 22 <= y < 26):
        return (255, 255, 255)
    return (200, 30, 30)


def about(x, y):
    # The violet square of the logo, larger, with a white frame.
    if x < 2 or y < 2 or x >= 62 or y >= 62:
        return (255, 255, 255)
    return logo(8 + (x - 2) * 32 // 60, 8 + (y - 2) * 32 // 60)


def toolbar(x, y):
    # A strip of three buttons, the leftmost framed.
    if y < 2 or y >= 26 or x >= 90:
        return (240, 240, 240)
    button = x // 30
    inside = 3 <= x % 30 < 27
    if not inside:
        return (240, 240, 240)
    if button == 0 and (x % 30 in (3, 26) or y in (2, 25)):
        return (94, 0, 104)
    return (180, 200, 230) if button == 0 else (210, 210, 210)


bmp("wizard_logo.bmp", 48, 48, logo)
bmp("wizard_tree.bmp", 34, 16, tree_images)
bmp("training_start.bmp", 22, 22, round_button((30, 160, 60), P))
bmp("training_stop.bmp", 22, 22, round_button((200, 30, 30), P))
bmp("signal_training_stop.bmp", 22, 22, round_button((200, 30, 30), T))
bmp("error_picture.bmp", 32, 32, warning)
bmp("about_picture.bmp", 64, 64, about)
bmp("getting_started.bmp", 92, 28, toolbar)
