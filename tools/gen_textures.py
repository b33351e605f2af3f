#!/usr/bin/env python3
"""Writes the game's textures to assets/textures/ as DXT1 DDS files.

    ball_texture.dds  The ball: six coloured segments from pole to pole, like a
                      beach ball, with white caps, so that its rolling shows.
    test_texture.dds  A checker board, for the closing scene's ball and tests.

Each file holds the top level only (the game builds the mipmaps), compressed by
the small block encoder below: for every 4x4 block it takes the two pixels
that differ most as the end colours and gives every pixel the nearest of the
four colours between them. Our pictures are flat areas with sharp borders, for
which this is nearly lossless.
"""

import os
import struct

SIZE = 256

BALL_SEGMENTS = [(230, 40, 30), (250, 205, 30), (30, 90, 220), (230, 40, 30), (250, 205, 30), (30, 90, 220)]
BALL_CAP = (245, 245, 245)
# The caps cover the texture rows below and above these fractions.
BALL_CAP_LOW, BALL_CAP_HIGH = 0.12, 0.88

CHECKER_CELLS = 8
CHECKER_COLOURS = [(240, 240, 240), (60, 70, 90)]


def ball_pixel(x, y):
    v = (y + 0.5) / SIZE
    if v < BALL_CAP_LOW or v > BALL_CAP_HIGH:
        return BALL_CAP
    return BALL_SEGMENTS[x * len(BALL_SEGMENTS) // SIZE]


def checker_pixel(x, y):
    cell = SIZE // CHECKER_CELLS
    return CHECKER_COLOURS[(x // cell + y // cell) % 2]


def to565(c):
    return ((c[0] * 31 + 127) // 255) << 11 | ((c[1] * 63 + 127) // 255) << 5 | ((c[2] * 31 + 127) // 255)


def from565(v):
    r, g, b = (v >> 11) & 31, (v >> 5) & 63, v & 31
    return ((r * 255 + 15) // 31, (g * 255 + 31) // 63, (b * 255 + 15) // 31)


def distance(a, b):
    return sum((a[k] - b[k]) ** 2 for k in range(3))


def encode_block(pixels):
    """Eight bytes of DXT1 for 16 pixels, in four-colour mode (no transparency)."""
    a, b = max(((p, q) for p in pixels for q in pixels), key=lambda pq: distance(*pq))
    c0, c1 = to565(a), to565(b)
    if c0 < c1:
        c0, c1 = c1, c0
    if c0 == c1:
        return struct.pack("<HHI", c0, c1, 0)
    e0, e1 = from565(c0), from565(c1)
    palette = [e0, e1, tuple((2 * e0[k] + e1[k]) // 3 for k in range(3)),
               tuple((e0[k] + 2 * e1[k]) // 3 for k in range(3))]
    bits = 0
    for i, p in enumerate(pixels):
        best = min(range(4), key=lambda k: distance(p, palette[k]))
        bits |= best << (2 * i)
    return struct.pack("<HHI", c0, c1, bits)


def encode_dxt1(pixel, width, height):
    out = bytearray()
    for by in range(0, height, 4):
        for bx in range(0, width, 4):
            out += encode_block([pixel(bx + i, by + j) for j in range(4) for i in range(4)])
    return bytes(out)


def dds_header(width, height, linear_size, fourcc):
    caps, height_flag, width_flag, pixelformat, linearsize = 0x1, 0x2, 0x4, 0x1000, 0x80000
    mipmapcount = 0x20000
    flags = caps | height_flag | width_flag | pixelformat | linearsize | mipmapcount
    header = struct.pack("<7I", 124, flags, height, width, linear_size, 0, 1)
    header += b"\0" * 44  # reserved
    header += struct.pack("<2I4s5I", 32, 0x4, fourcc, 0, 0, 0, 0, 0)  # pixel format: DDPF_FOURCC
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)  # DDSCAPS_TEXTURE
    assert len(header) == 124
    return b"DDS " + header


def write_dds(path, pixel):
    assert SIZE % 4 == 0
    data = encode_dxt1(pixel, SIZE, SIZE)
    assert len(data) == (SIZE // 4) * (SIZE // 4) * 8
    with open(path, "wb") as f:
        f.write(dds_header(SIZE, SIZE, len(data), b"DXT1") + data)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = os.path.join(root, "assets", "textures")
    os.makedirs(out, exist_ok=True)
    write_dds(os.path.join(out, "ball_texture.dds"), ball_pixel)
    write_dds(os.path.join(out, "test_texture.dds"), checker_pixel)


if __name__ == "__main__":
    main()
