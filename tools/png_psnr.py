#!/usr/bin/env python3
"""Compares two frames written by tavix-shot by their peak signal-to-noise
ratio, to check that a change to rendering keeps the picture.

    python3 tools/png_psnr.py before.png after.png [--min DB]

Prints one line per pair: the PSNR in dB over the red, green and blue
channels ("inf" for identical images), the largest difference of one channel
and how many pixels differ at all. With --min, exits with 1 when the PSNR is
below DB. Reads 8-bit RGB and RGBA PNGs without interlacing, which covers
what the game's tools write; standard library only.
"""

import argparse
import math
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos = 8
    width = height = channels = None
    idat = bytearray()
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError(f"{path}: no IHDR chunk")

    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{path}: image data has the wrong size")
    pixels = bytearray(height * stride)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        if kind > 4:
            raise ValueError(f"{path}: unknown row filter {kind}")
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for x in range(stride if kind != 0 else 0):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            upper_left = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[x] = (line[x] + predictor) & 0xFF
        pixels[y * stride : (y + 1) * stride] = line
        previous = line
    return width, height, channels, bytes(pixels)


def compare(path_a, path_b):
    wa, ha, ca, a = read_png(path_a)
    wb, hb, cb, b = read_png(path_b)
    if (wa, ha) != (wb, hb):
        raise ValueError(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
    squared = 0
    largest = 0
    differing = 0
    for i in range(wa * ha):
        pa = a[i * ca : i * ca + 3]
        pb = b[i * cb : i * cb + 3]
        if pa != pb:
            differing += 1
            for x, y in zip(pa, pb):
                d = abs(x - y)
                squared += d * d
                largest = max(largest, d)
    mse = squared / (wa * ha * 3)
    psnr = math.inf if mse == 0 else 10.0 * math.log10(255.0 * 255.0 / mse)
    return psnr, largest, differing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--min", type=float, default=None, help="fail below this PSNR in dB")
    args = parser.parse_args()
    psnr, largest, differing = compare(args.before, args.after)
    shown = "inf" if math.isinf(psnr) else f"{psnr:.2f}"
    print(f"psnr_db={shown} max_channel_diff={largest} differing_pixels={differing}  {args.after}")
    if args.min is not None and psnr < args.min:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
