#!/usr/bin/env python3
"""Draws Tovlin's toolbar strip and application icons and writes them as PNG.

The pictures are our own: the toolbar images are pixel maps in this file, the
icon (a page with a marked title line under a magnifying glass) is drawn from
simple shapes at each size. Run it from any folder; it writes beside itself.
Also packs the icons into tovlin.ico for Windows, and draws the larger
sizes that a desktop's menus and launchers use. Only the standard library
is used.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The classic 16-colour palette, by the letter the pixel maps use.
PALETTE = {
    'k': (0, 0, 0), 'm': (128, 0, 0), 'G': (0, 128, 0), 'o': (128, 128, 0),
    'n': (0, 0, 128), 'p': (128, 0, 128), 't': (0, 128, 128), 'g': (192, 192, 192),
    'd': (128, 128, 128), 'r': (255, 0, 0), 'l': (0, 255, 0), 'y': (255, 255, 0),
    'b': (0, 0, 255), 'f': (255, 0, 255), 'c': (0, 255, 255), 'w': (255, 255, 255),
}

# 16 x 15 each: Open, Save, dictionary of document kinds. '.' is transparent.
OPEN = """
................
..kkkk..........
.kyyyyk.........
kyyyyyykkkkkkk..
kywwwwwwwwwwyk..
kywyyyyyyyyyyk..
kywyyykkkkkkkkkk
kywyykoooooooook
kywykoooooooook.
kyykoooooooook..
kykoooooooook...
kkoooooooook....
kkkkkkkkkkk.....
................
................
"""

SAVE = """
kkkkkkkkkkkkkkk.
knnkwwwwwwwknnk.
knnkwwwwwwwknnk.
knnkwddddwwknnk.
knnkwwwwwwwknnk.
knnkwddddwwknnk.
knnkwwwwwwwknnk.
knnnkkkkkkknnnk.
knnnnnnnnnnnnnk.
knnkkkkkkkkknnk.
knnkggggkddknnk.
knnkggggkddknnk.
knnkggggkddknnk.
.kkkkkkkkkkkkkk.
................
"""

DICTIONARY = """
................
...kkkkkkkkkkk..
..kmmmmmmmmmmk..
..kmmyyyyyymmk..
..kmmmmmmmmmmk..
..kmmyyyyyymmk..
..kmmmmmmmmmmk..
..kmmmmmmmmmmk..
..kmmmmmmmmmmk..
..kmmmmmmmmmmk..
..kmmmmmmmmmrk..
..kkkkkkkkkkrk..
..kwwwwwwwwwrw..
...kkkkkkkkkkk..
................
"""


def parse_map(text, width, height):
    rows = [r for r in text.strip('\n').split('\n')]
    assert len(rows) == height, (len(rows), rows)
    pixels = []
    for r in rows:
        assert len(r) == width, (len(r), r)
        for ch in r:
            pixels.append((0, 0, 0, 0) if ch == '.' else PALETTE[ch] + (255,))
    return pixels


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def toolbar_strip():
    maps = [parse_map(m, 16, 15) for m in (OPEN, SAVE, DICTIONARY)]
    strip = []
    for y in range(15):
        for m in maps:
            strip.extend(m[y * 16:(y + 1) * 16])
    return strip


def icon(size):
    """Samples the icon's shapes 4 x 4 times per pixel; the last shape hit wins."""
    def shade(u, v):
        colour = None
        # Page with its top right corner folded.
        left, top, right, bottom, fold = 0.10, 0.04, 0.70, 0.92, 0.16
        if left <= u <= right and top <= v <= bottom and (u - (right - fold)) <= (v - top):
            edge = 0.035
            inner = (left + edge <= u <= right - edge and top + edge <= v <= bottom - edge
                     and (u - (right - fold)) <= (v - top) - edge * 1.4)
            colour = PALETTE['w'] if inner else PALETTE['k']
            if inner:
                for i, line_v in enumerate((0.24, 0.36, 0.48, 0.60, 0.72)):
                    if abs(v - line_v) <= 0.03 and left + 0.10 <= u <= right - 0.10:
                        colour = PALETTE['r'] if i == 0 else PALETTE['d']
        if (right - fold) <= u <= right and top <= v <= top + fold and (u - (right - fold)) >= (v - top):
            colour = PALETTE['g'] if (u - (right - fold)) - (v - top) > 0.03 else PALETTE['k']
        # Magnifying glass over the lower right.
        cx, cy, radius, ring = 0.60, 0.60, 0.22, 0.065
        dist = math.hypot(u - cx, v - cy)
        if dist <= radius - ring:
            base = colour or PALETTE['w']
            colour = tuple((c + l) // 2 for c, l in zip(base, PALETTE['c']))
        elif dist <= radius:
            colour = PALETTE['n']
        hx0, hy0, hx1, hy1, width = 0.76, 0.76, 0.95, 0.95, 0.075
        t = ((u - hx0) * (hx1 - hx0) + (v - hy0) * (hy1 - hy0)) / ((hx1 - hx0) ** 2 + (hy1 - hy0) ** 2)
        if 0.0 <= t <= 1.0:
            px, py = hx0 + t * (hx1 - hx0), hy0 + t * (hy1 - hy0)
            if math.hypot(u - px, v - py) <= width:
                colour = PALETTE['m']
        return colour

    pixels = []
    n = 4
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = shade((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 255
            hits = acc[3] // 255
            if hits == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append((acc[0] // hits, acc[1] // hits, acc[2] // hits, acc[3] // (n * n)))
    return pixels


def write_ico(path, pngs):
    """An .ico file whose images are the given PNG files, for Windows."""
    blobs = []
    for png in pngs:
        with open(png, 'rb') as f:
            blobs.append(f.read())
    header = struct.pack('<HHH', 0, 1, len(blobs))
    offset = len(header) + 16 * len(blobs)
    entries = b''
    for blob in blobs:
        width, height = struct.unpack('>II', blob[16:24])
        entries += struct.pack('<BBBBHHII', width, height, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(header + entries + b''.join(blobs))


def main():
    write_png(os.path.join(HERE, 'toolbar.png'), 48, 15, toolbar_strip())
    icons = []
    for size in (16, 32, 48):
        icons.append(os.path.join(HERE, 'tovlin_%d.png' % size))
        write_png(icons[-1], size, size, icon(size))
    write_ico(os.path.join(HERE, 'tovlin.ico'), icons)
    # Larger sizes for desktop menus and launchers; only installed, not embedded.
    for size in (64, 128, 256):
        write_png(os.path.join(HERE, 'tovlin_%d.png' % size), size, size, icon(size))


if __name__ == '__main__':
    main()
