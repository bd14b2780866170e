#!/usr/bin/env python3
"""Draws the program's 32 x 32 icons as PNG files, with nothing but the standard library.

Run it from this folder after changing a drawing; the PNG files it writes are committed.
"""
import struct
import zlib

SIZE = 32


class Canvas:
    def __init__(self):
        self.pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def put(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def png(self):
        raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


PAPER = (250, 244, 222, 255)
ROLL = (214, 190, 140, 255)
INK = (60, 52, 40, 255)
BLUE = (40, 70, 160, 255)
RED = (170, 50, 50, 255)
GREEN = (50, 120, 60, 255)
SKIN = (230, 190, 150, 255)


def person(c, cx, top, colour, scale=1.0):
    c.disc(cx, top + 3 * scale, 3 * scale, SKIN)
    c.disc(cx, top + 11 * scale, 5 * scale, colour)
    c.rect(int(cx - 5 * scale), int(top + 11 * scale), int(cx + 5 * scale - 1), int(top + 15 * scale), colour)


def scroll_icon():
    """The program: a scroll of paper with a small family tree on it."""
    c = Canvas()
    c.rect(6, 4, 25, 27, PAPER)
    c.frame(6, 4, 25, 27, INK)
    c.rect(4, 1, 27, 4, ROLL)
    c.frame(4, 1, 27, 4, INK)
    c.rect(4, 27, 27, 30, ROLL)
    c.frame(4, 27, 27, 30, INK)
    c.disc(11, 10, 2.5, BLUE)
    c.disc(20, 10, 2.5, RED)
    c.line(11, 13, 11, 15, INK)
    c.line(20, 13, 20, 15, INK)
    c.line(11, 15, 20, 15, INK)
    c.line(15, 15, 15, 18, INK)
    c.disc(15.5, 21, 2.5, GREEN)
    return c


def header_icon():
    """The header window: a page with a bold band of source details at its top."""
    c = Canvas()
    c.rect(5, 2, 26, 29, PAPER)
    c.frame(5, 2, 26, 29, INK)
    c.rect(7, 4, 24, 9, BLUE)
    for y in (13, 16, 19, 22, 25):
        c.line(8, y, 23 if y % 2 else 19, y, INK)
    return c


def person_icon():
    """The person record window: one person in front of a page of lines."""
    c = Canvas()
    c.rect(12, 2, 29, 27, PAPER)
    c.frame(12, 2, 29, 27, INK)
    for y in (6, 10, 14, 18, 22):
        c.line(19, y, 27, y, INK)
    person(c, 9, 9, BLUE, 1.2)
    return c


def record_icon():
    """The record details window: a note pinned to a page."""
    c = Canvas()
    c.rect(4, 3, 27, 28, PAPER)
    c.frame(4, 3, 27, 28, INK)
    for y in (8, 12, 16, 20, 24):
        c.line(7, y, 24, y, INK)
    c.rect(16, 14, 28, 26, (250, 220, 90, 255))
    c.frame(16, 14, 28, 26, INK)
    c.disc(22, 15, 1.6, RED)
    return c


def family_icon():
    """The family windows: two parents and a child."""
    c = Canvas()
    person(c, 9, 2, BLUE, 1.0)
    person(c, 23, 2, RED, 1.0)
    c.line(9, 19, 23, 19, INK)
    c.line(16, 19, 16, 21, INK)
    person(c, 16, 17, GREEN, 0.85)
    return c


if __name__ == "__main__":
    for name, draw in (("kinscroll", scroll_icon), ("header", header_icon), ("person", person_icon),
                       ("record", record_icon), ("family", family_icon)):
        with open(name + ".png", "wb") as out:
            out.write(draw().png())
