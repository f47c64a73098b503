#!/usr/bin/env python3
"""Draws the header logo and writes it as the editor stores it: one zlib stream holding the
width and height (32-bit little-endian) followed by the RGBA rows, top row first.

Run from the repository root: python3 resources/make_logo.py
"""
import struct
import zlib
import math
import os

WIDTH, HEIGHT = 1012, 400   # about 2.53 : 1, the shape of the header's logo box

# 5 x 7 block glyphs: the wordmark is built from square cells.
GLYPHS = {
    "V": ["X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "S": [".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."],
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "D": ["XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."],
    "I": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"],
    "U": ["X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "Z": ["XXXXX", "....X", "...X.", "..X..", ".X...", "X....", "XXXXX"],
}

# Premultiplied float canvas, composited "over".
canvas = [[0.0, 0.0, 0.0, 0.0] for _ in range(WIDTH * HEIGHT)]


def blend(x, y, rgb, coverage):
    if coverage <= 0.0 or not (0 <= x < WIDTH and 0 <= y < HEIGHT):
        return
    coverage = min(coverage, 1.0)
    p = canvas[y * WIDTH + x]
    keep = 1.0 - coverage
    for i in range(3):
        p[i] = rgb[i] * coverage + p[i] * keep
    p[3] = coverage + p[3] * keep


def fill_rect(x0, y0, x1, y1, colour_at):
    """Box-filtered rectangle: edge pixels get their exact area coverage."""
    for y in range(int(math.floor(y0)), int(math.ceil(y1))):
        cy = min(y + 1, y1) - max(y, y0)
        for x in range(int(math.floor(x0)), int(math.ceil(x1))):
            cx = min(x + 1, x1) - max(x, x0)
            blend(x, y, colour_at(x, y), cx * cy)


def draw_word(word, left, top, cell, gap, colour_at):
    advance = 6 * cell
    for n, letter in enumerate(word):
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit == "X":
                    x = left + n * advance + col * cell
                    y = top + row * cell
                    fill_rect(x + gap, y + gap, x + cell - gap, y + cell - gap, colour_at)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


TEAL = (0.05, 0.62, 0.66)
BLUE = (0.16, 0.36, 0.78)
ORANGE = (0.96, 0.55, 0.16)
CHARCOAL = (0.17, 0.18, 0.21)


def wordmark_colour(x, y):
    return mix(TEAL, BLUE, (x - 55) / 902.0)


def draw_wave(left, right, centre, amplitude, thickness, rgb):
    """An equalizer-like response: a boost then a cut, drawn with a soft vertical edge."""
    for x in range(left, right):
        t = (x - left) / float(right - left)
        y = centre - amplitude * (math.exp(-((t - 0.3) / 0.12) ** 2) - math.exp(-((t - 0.72) / 0.1) ** 2))
        for py in range(int(y - thickness), int(y + thickness) + 1):
            distance = abs(py + 0.5 - y)
            blend(x, py, rgb, thickness * 0.5 + 0.5 - distance)


draw_word("VESKARO", 55, 40, 22, 0.0, wordmark_colour)
draw_wave(55, 957, 238, 22, 9, ORANGE)
# The lower middle is the part that the editor recolours on dark palettes.
draw_word("DIRADUZ", 301, 288, 10, 0.0, lambda x, y: CHARCOAL)

raw = bytearray(struct.pack("<ii", WIDTH, HEIGHT))
for p in canvas:
    a = p[3]
    if a <= 0.0:
        raw += b"\0\0\0\0"
    else:
        raw += bytes(int(round(min(c / a, 1.0) * 255)) for c in p[:3]) + bytes([int(round(a * 255))])

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "TamloLogo.zlib")
with open(out, "wb") as f:
    f.write(zlib.compress(bytes(raw), 9))
print(out, os.path.getsize(out), "bytes")
