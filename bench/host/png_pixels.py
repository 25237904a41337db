#!/usr/bin/env python3
"""Prints a digest of a PNG file's decoded pixels with its size, depth and colour type: two files
with the same line hold the same image, whatever their compression. Non-interlaced files only.

    png_pixels.py FILE...
"""
import hashlib
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, header = 8, [], None
    while at < len(data):
        (size,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + size]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + size
    width, height, bits, colour, _, _, interlace = header
    if interlace or colour not in CHANNELS:
        raise ValueError(f"{path}: interlaced or paletted files are not read")
    bpp = max(1, CHANNELS[colour] * bits // 8)
    stride = (width * CHANNELS[colour] * bits + 7) // 8
    raw = zlib.decompress(b"".join(idat))
    out = bytearray()
    prior = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prior[i]
            c = prior[i - bpp] if i >= bpp else 0
            if kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            elif kind == 4:
                q = a + b - c
                pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            else:
                p = 0
            row[i] = (row[i] + p) & 255
        out += row
        prior = row
    return f"{width}x{height} {bits}-bit colour type {colour} {hashlib.sha256(out).hexdigest()}"


for path in sys.argv[1:]:
    print(pixels(path), path)
