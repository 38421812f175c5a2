#!/usr/bin/env python3
"""Lays PNG pictures side by side into one contact sheet, each shrunk by a whole factor (the mean
of each block of pixels). Plain Python, no image library: reads 8-bit RGB or RGBA PNGs without
interlacing, as the game's screenshots are written.
    python3 scripts/contact_sheet.py OUT.png COLUMNS SHRINK IN.png [IN.png ...]"""

import struct
import sys
import zlib

GAP = 6
BACKGROUND = (32, 36, 44)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat = 8, []
    width = height = channels = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            channels = {2: 3, 6: 4}.get(colour)
            if depth != 8 or channels is None or interlace:
                raise ValueError("%s: only 8-bit RGB or RGBA without interlacing" % path)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def shrink(picture, factor):
    width, height, channels, rows = picture
    w, h = width // factor, height // factor
    out = []
    for y in range(h):
        line = bytearray(w * 3)
        block = rows[y * factor:(y + 1) * factor]
        for x in range(w):
            for c in range(3):
                total = 0
                for row in block:
                    for dx in range(factor):
                        total += row[(x * factor + dx) * channels + c]
                line[x * 3 + c] = total // (factor * factor)
        out.append(line)
    return w, h, out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    out, columns, factor = argv[1], int(argv[2]), int(argv[3])
    tiles = [shrink(read_png(p), factor) for p in argv[4:]]
    tw = max(t[0] for t in tiles)
    th = max(t[1] for t in tiles)
    rows_n = (len(tiles) + columns - 1) // columns
    width = columns * tw + (columns + 1) * GAP
    height = rows_n * th + (rows_n + 1) * GAP
    sheet = [bytearray(bytes(BACKGROUND) * width) for _ in range(height)]
    for n, (w, h, rows) in enumerate(tiles):
        x0 = GAP + (n % columns) * (tw + GAP)
        y0 = GAP + (n // columns) * (th + GAP)
        for y in range(h):
            sheet[y0 + y][x0 * 3:(x0 + w) * 3] = rows[y]
    write_png(out, width, height, sheet)


if __name__ == "__main__":
    main(sys.argv)
