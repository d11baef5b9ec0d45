#!/usr/bin/env python3
"""Makes a PNG of screen dumps of xwd (ZPixmap, 3 or 4 bytes a pixel, LSB first).

    xwdtopng.py OUT.png ROOT.xwd [WINDOW.xwd]...

Each window's dump is laid over the root's at its place on the screen, in the
order given (bottom first): a root dump alone may miss what a window drew.
"""
import struct
import sys
import zlib


def read(name):
    data = open(name, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, _, fmt, _, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    x, y = struct.unpack(">ii", data[88:96])  # where the window lies on the screen
    step = bits_per_pixel // 8
    if fmt != 2 or step not in (3, 4) or byte_order != 0:
        raise ValueError("%s: unsupported dump" % name)
    start = header_size + ncolors * 12
    rows = []
    for r in range(height):
        line = data[start + r * bytes_per_line: start + r * bytes_per_line + width * step]
        bgr = bytearray(width * 3)
        for c in range(3):
            bgr[c::3] = line[c::step]
        rows.append(bgr)
    return width, height, x, y, rows


def main(args):
    out, root, windows = args[0], args[1], args[2:]
    width, height, _, _, rows = read(root)
    for name in windows:
        try:
            w, h, x0, y0, win = read(name)
        except (OSError, ValueError, struct.error):
            continue  # a window gone before its dump
        left, right = max(x0, 0), min(x0 + w, width)
        if left >= right:
            continue
        for y in range(h):
            if 0 <= y0 + y < height:
                rows[y0 + y][left * 3:right * 3] = win[y][(left - x0) * 3:(right - x0) * 3]
    lines = []
    for row in rows:
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
        lines.append(b"\0" + bytes(rgb))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(lines), 1)) + chunk(b"IEND", b"")
    open(out, "wb").write(png)


if __name__ == "__main__":
    main(sys.argv[1:])
