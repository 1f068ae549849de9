#!/usr/bin/env python3
"""Writes res/progress_anim.gif, the clip of the scan's progress dialog, and
res/progress_anim_2x.gif, the same drawn at twice the size for screens of
about 200 % scaling.

A sheet of text with a magnifying glass circling over it: 48 x 50 pixels,
23 frames, 100 ms each, looping without end, transparent around the sheet.
Needs nothing beyond the standard library, so the clips can be rebuilt on any
machine:  python3 res/make_progress_anim.py [OUTPUT_FOLDER]
"""

import math
import os
import struct
import sys

WIDTH, HEIGHT = 48, 50
FRAMES = 23
DELAY_CS = 10  # hundredths of a second
SUPERSAMPLE = 4

# Edges that fall on the transparent area are smoothed against a light grey,
# close to the face colour of common desktop themes.
BACKDROP = (236, 236, 236)

PAPER = (255, 255, 255)
PAPER_EDGE = (120, 120, 128)
FOLD = (214, 214, 222)
TEXT_LINE = (150, 160, 180)
TITLE_LINE = (60, 90, 170)
GLASS_RIM = (40, 40, 48)
GLASS_TINT = (200, 225, 255)
HANDLE = (140, 80, 30)

SHEET = (8, 4, 36, 46)  # left, top, right, bottom (exclusive), pixel-aligned
FOLD_SIZE = 8


def inside_sheet(x, y):
    left, top, right, bottom = SHEET
    if not (left <= x < right and top <= y < bottom):
        return False
    # The folded corner is cut off the top right.
    return (x - (right - FOLD_SIZE)) + (top + FOLD_SIZE - y) <= FOLD_SIZE


def sheet_colour(x, y):
    """Colour of the sheet at a pixel centre, or None outside it."""
    if not inside_sheet(x, y):
        return None
    left, top, right, bottom = SHEET
    ix, iy = int(x), int(y)
    if ix in (left, right - 1) or iy in (top, bottom - 1):
        return PAPER_EDGE
    fx, fy = x - (right - FOLD_SIZE), (top + FOLD_SIZE) - y
    if fx >= 0 and fy >= 0:
        if abs(fx + fy - FOLD_SIZE) < 1.0:
            return PAPER_EDGE
        if fx <= fy:
            return FOLD
    if iy in (top + 5, top + 6) and left + 4 <= ix < right - FOLD_SIZE - 2:
        return TITLE_LINE
    if iy >= top + 11 and (iy - top - 11) % 5 == 0 and left + 4 <= ix < right - 4:
        short = (iy - top - 11) // 5 % 3 == 2
        if not short or ix < right - 12:
            return TEXT_LINE
    return PAPER


def blend(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def glass_sample(x, y, cx, cy):
    """Colour and opacity the magnifying glass adds at a sample point."""
    r = math.hypot(x - cx, y - cy)
    if 6.0 <= r <= 8.0:
        return GLASS_RIM, 1.0
    if r < 6.0:
        return GLASS_TINT, 0.45
    # The handle points down and to the right.
    ux, uy = (x - cx) / math.sqrt(2), (y - cy) / math.sqrt(2)
    along, across = ux + uy, ux - uy
    if 7.5 <= along <= 15.0 and abs(across) <= 1.8:
        return HANDLE, 1.0
    return None, 0.0


def render(frame, scale):
    """The frame, `scale` output pixels to a pixel of the 48 x 50 drawing."""
    angle = 2 * math.pi * frame / FRAMES - math.pi / 2
    cx = 21.0 + 7.0 * math.cos(angle)
    cy = 21.0 + 9.0 * math.sin(angle)
    pixels = []
    n = SUPERSAMPLE
    for py in range(HEIGHT * scale):
        row = []
        for px in range(WIDTH * scale):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / scale
                    y = (py + (sy + 0.5) / n) / scale
                    base = sheet_colour(x, y)
                    glass, alpha = glass_sample(x, y, cx, cy)
                    if base is None and glass is None:
                        colour = BACKDROP
                    else:
                        covered += 1
                        colour = blend(base or BACKDROP, glass, alpha) if glass else base
                    for i in range(3):
                        acc[i] += colour[i]
            if covered == 0:
                row.append(None)
            else:
                row.append(tuple(int(round(c / (n * n))) for c in acc))
        pixels.append(row)
    return pixels


def quantise(frames):
    """Maps every colour into a palette of at most 255 entries (one is left for
    transparency) by coarsening the channels until the colours fit."""
    step = 1
    while True:
        def q(c):
            return tuple(min(255, (v + step // 2) // step * step) for v in c)
        colours = sorted({q(c) for f in frames for row in f for c in row if c is not None})
        if len(colours) <= 255:
            break
        step += 1
    index = {c: i + 1 for i, c in enumerate(colours)}
    palette = [BACKDROP] + colours
    palette += [(0, 0, 0)] * (256 - len(palette))
    indexed = [[index[q(c)] if c is not None else 0 for row in f for c in row] for f in frames]
    return palette, indexed


def lzw(data, min_code_size=8):
    """GIF-flavoured LZW: variable code width up to 12 bits, LSB first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out = bytearray()
    bits, nbits = 0, 0
    width = min_code_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {}
    next_code = end + 1
    emit(clear)
    prefix = None
    for byte in data:
        if prefix is None:
            prefix = byte
            continue
        key = (prefix, byte)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            # The decoder widens one code later than the encoder adds it.
            if next_code - 1 == (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {}
            next_code = end + 1
            width = min_code_size + 1
        prefix = byte
    if prefix is not None:
        emit(prefix)
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def write_gif(path, palette, frames, width, height):
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)  # 256-entry global table
    for c in palette:
        gif += bytes(c)
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"  # loop forever
    for indices in frames:
        # Graphic control: restore to background after each frame, index 0 transparent.
        gif += b"\x21\xF9\x04" + struct.pack("<BHB", (2 << 2) | 1, DELAY_CS, 0) + b"\x00"
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        gif += b"\x08" + sub_blocks(lzw(indices))
    gif += b"\x3B"
    with open(path, "wb") as f:
        f.write(gif)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for scale, name in ((1, "progress_anim.gif"), (2, "progress_anim_2x.gif")):
        palette, frames = quantise([render(i, scale) for i in range(FRAMES)])
        write_gif(os.path.join(folder, name), palette, frames, WIDTH * scale, HEIGHT * scale)


if __name__ == "__main__":
    main()
