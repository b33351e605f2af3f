#!/usr/bin/env python3
"""Writes the DDS fixture files under tests/data/dds/: a few good files and the
broken ones the reader must refuse. Runs from any directory."""

import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "dds")


def header(width, height, linear_size, fourcc, mip_count=1):
    h = bytearray(124)
    struct.pack_into("<7I", h, 0, 124, 0x000A1007, height, width, linear_size, 0, mip_count)
    struct.pack_into("<2I4s", h, 72, 32, 0x4, fourcc)  # pixel format: size, flags, code
    struct.pack_into("<I", h, 104, 0x401008)  # caps: complex, mipmap, texture
    return bytes(h)


def top_size(width, height, fourcc):
    block = 8 if fourcc == b"DXT1" else 16
    return ((width + 3) // 4) * ((height + 3) // 4) * block


def pattern(n):
    return bytes((i * 37 + 11) & 0xFF for i in range(n))


def dds(width, height, fourcc, linear_size=None, data_len=None, magic=b"DDS ", mip_count=1):
    size = top_size(width, height, fourcc)
    linear = size if linear_size is None else linear_size
    length = size if data_len is None else data_len
    return magic + header(width, height, linear, fourcc, mip_count) + pattern(length)


def mip_chain(width, height, fourcc):
    total, w, h, levels = 0, width, height, 0
    while True:
        total += top_size(w, h, fourcc)
        levels += 1
        if w == 1 and h == 1:
            return total, levels
        w, h = max(1, w // 2), max(1, h // 2)


FILES = {
    # Files the reader accepts.
    "dxt1_1x1.dds": dds(1, 1, b"DXT1"),
    "dxt3_8x8.dds": dds(8, 8, b"DXT3"),
    "dxt5_5x3.dds": dds(5, 3, b"DXT5"),
    "dxt1_256_mips.dds": dds(256, 256, b"DXT1", data_len=mip_chain(256, 256, b"DXT1")[0],
                             mip_count=mip_chain(256, 256, b"DXT1")[1]),
    # Files it refuses.
    "empty.dds": b"",
    "truncated_header.dds": (b"DDS " + header(8, 8, 32, b"DXT1"))[:64],
    "magic_only.dds": b"DDS ",
    "wrong_magic.dds": dds(8, 8, b"DXT1", magic=b"DDSX"),
    "magic_without_blank.dds": dds(8, 8, b"DXT1", magic=b"DDS\x00"),
    "unknown_fourcc.dds": dds(8, 8, b"DX10"),
    "uncompressed.dds": dds(8, 8, b"\x00\x00\x00\x00"),
    "data_too_short.dds": dds(8, 8, b"DXT5", data_len=40),
    "linear_size_too_small.dds": dds(8, 8, b"DXT1", linear_size=8),
    "linear_size_zero.dds": dds(8, 8, b"DXT1", linear_size=0),
    "linear_size_huge.dds": dds(8, 8, b"DXT1", linear_size=0xFFFFFFFF),
    "huge_dimensions.dds": b"DDS " + header(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, b"DXT5") + pattern(64),
    "width_wraps.dds": b"DDS " + header(0xFFFFFFFE, 4, 8, b"DXT1") + pattern(8),
    "zero_width.dds": b"DDS " + header(0, 4, 8, b"DXT1") + pattern(8),
    "zero_height.dds": b"DDS " + header(4, 0, 8, b"DXT1") + pattern(8),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, content in FILES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
