#!/usr/bin/env python3
"""Draws the small pictures of the demo question documents (PNG, standard library only).

Run from this folder: python3 draw.py  -> tree.png, list.png
"""
import math
import struct
import zlib


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(255, 255, 255)] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def line(self, x0, y0, x1, y1, colour=(40, 40, 40)):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            t = i / steps
            self.dot(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), colour)

    def circle(self, cx, cy, r, fill=(200, 225, 255), edge=(30, 60, 120)):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = math.hypot(x - cx, y - cy)
                if d <= r - 1:
                    self.dot(x, y, fill)
                elif d <= r + 0.5:
                    self.dot(x, y, edge)

    def box(self, x0, y0, x1, y1, fill=(255, 240, 200), edge=(120, 80, 20)):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.dot(x, y, edge if border else fill)

    def png(self, path):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def tree():
    c = Canvas(160, 120)
    nodes = {1: (80, 18), 2: (45, 58), 3: (115, 58), 4: (25, 98), 5: (65, 98), 6: (135, 98)}
    for parent, child in ((1, 2), (1, 3), (2, 4), (2, 5), (3, 6)):
        c.line(*nodes[parent], *nodes[child])
    for x, y in nodes.values():
        c.circle(x, y, 11)
    c.png("tree.png")


def linked_list():
    c = Canvas(200, 60)
    for i in range(4):
        x = 8 + i * 48
        c.box(x, 18, x + 30, 42)
        c.line(x + 20, 18, x + 20, 42)
        if i < 3:
            c.line(x + 25, 30, x + 48, 30)
            c.line(x + 48, 30, x + 43, 26)
            c.line(x + 48, 30, x + 43, 34)
    c.png("list.png")


if __name__ == "__main__":
    tree()
    linked_list()
