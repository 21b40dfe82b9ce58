#!/usr/bin/env python3
"""Draws the 16x16 menu item pictures under resources/Bitmaps/.

Each picture is a small shape in one colour with a one- or two-letter mark, on a
white background (the first pixel's colour is the transparent one when the
program loads them). Run it again after changing a picture; the files are
committed so the build needs no Python.
"""
import os
import struct

FONT = {  # 3x5 pixel letters
    'A': ["010", "101", "111", "101", "101"], 'B': ["110", "101", "110", "101", "110"],
    'C': ["011", "100", "100", "100", "011"], 'D': ["110", "101", "101", "101", "110"],
    'E': ["111", "100", "110", "100", "111"], 'F': ["111", "100", "110", "100", "100"],
    'H': ["101", "101", "111", "101", "101"], 'I': ["111", "010", "010", "010", "111"],
    'L': ["100", "100", "100", "100", "111"], 'M': ["101", "111", "111", "101", "101"],
    'N': ["101", "111", "111", "111", "101"], 'O': ["010", "101", "101", "101", "010"],
    'P': ["110", "101", "110", "100", "100"], 'R': ["110", "101", "110", "101", "101"],
    'S': ["011", "100", "010", "001", "110"], 'T': ["111", "010", "010", "010", "010"],
    'V': ["101", "101", "101", "101", "010"], 'W': ["101", "101", "111", "111", "101"],
    'X': ["101", "101", "010", "101", "101"], 'Z': ["111", "001", "010", "100", "111"],
    '?': ["110", "001", "010", "000", "010"], '+': ["000", "010", "111", "010", "000"],
    '-': ["000", "000", "111", "000", "000"], '<': ["001", "010", "100", "010", "001"],
    '>': ["100", "010", "001", "010", "100"], '/': ["001", "001", "010", "100", "100"],
}

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def blank():
    return [[WHITE] * 16 for _ in range(16)]


def rect(img, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                img[y][x] = colour
            elif fill:
                img[y][x] = fill


def circle(img, cx, cy, r, colour, fill=None):
    for y in range(16):
        for x in range(16):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if abs(d - r) < 0.6:
                img[y][x] = colour
            elif fill and d < r:
                img[y][x] = fill


def line(img, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        img[round(y0 + (y1 - y0) * i / steps)][round(x0 + (x1 - x0) * i / steps)] = colour


def text(img, letters, x, y, colour):
    for ch in letters:
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    img[y + row][x + col] = colour
        x += 4


def page(colour, mark, mark_colour=BLACK):
    img = blank()
    rect(img, 2, 0, 13, 15, colour, (250, 250, 240))
    text(img, mark, 8 - 2 * len(mark), 6, mark_colour)
    return img


def arrow_page(mark, colour, down):
    img = page((90, 90, 90), mark, colour)
    x = 12
    line(img, x, 2, x, 13, colour)
    tip = 13 if down else 2
    d = -1 if down else 1
    line(img, x - 2, tip + 2 * d, x, tip, colour)
    line(img, x + 2, tip + 2 * d, x, tip, colour)
    return img


def badge(colour, mark):
    img = blank()
    circle(img, 7.5, 7.5, 7, colour, colour)
    text(img, mark, 8 - 2 * len(mark), 5, WHITE)
    return img


def folder():
    img = blank()
    rect(img, 1, 3, 6, 5, (180, 130, 20), (240, 200, 80))
    rect(img, 1, 5, 14, 13, (180, 130, 20), (240, 200, 80))
    return img


def traffic_light():
    img = blank()
    rect(img, 4, 0, 11, 15, BLACK, (60, 60, 60))
    circle(img, 7.5, 3, 1.8, (220, 0, 0), (220, 0, 0))
    circle(img, 7.5, 7.5, 1.8, (230, 200, 0), (230, 200, 0))
    circle(img, 7.5, 12, 1.8, (0, 170, 0), (0, 170, 0))
    return img


def plot(mark_shape):
    img = blank()
    rect(img, 0, 0, 15, 15, (90, 90, 90))
    if mark_shape == 'line':
        line(img, 2, 13, 13, 2, (0, 0, 200))
    elif mark_shape == 'cw':
        for x, y in [(2, 12), (3, 8), (5, 5), (8, 3), (12, 2)]:
            img[y][x] = (0, 0, 200)
        line(img, 10, 1, 13, 2, (0, 0, 200))
    else:
        for x, y in [(12, 12), (12, 8), (10, 5), (7, 3), (3, 2)]:
            img[y][x] = (0, 0, 200)
        line(img, 5, 1, 2, 2, (0, 0, 200))
    return img


def with_plus(img):
    text(img, '+', 12, 10, (0, 140, 0))
    return img


BLUE, GREEN, RED, ORANGE, GREY = (0, 70, 200), (0, 140, 0), (200, 0, 0), (220, 120, 0), (90, 90, 90)

PICTURES = {
    "open.bmp": folder,
    "NeuProg.bmp": lambda: page(BLUE, "P"),
    "NeuPar.bmp": lambda: page(GREEN, "PA"),
    "NeuReg.bmp": lambda: page(ORANGE, "R"),
    "VuvuruZoredad.bmp": lambda: plot('cw'),
    "direktbetrieb.bmp": lambda: badge(BLUE, "D"),
    "Position.bmp": lambda: badge(GREEN, "X"),
    "Fahr.bmp": lambda: badge(ORANGE, "<>"),
    "IOMon.bmp": lambda: badge(GREY, "IO"),
    "Ampel.bmp": traffic_light,
    "Prog senden.bmp": lambda: arrow_page("P", RED, False),
    "Par senden.bmp": lambda: arrow_page("PA", RED, False),
    "Reg senden.bmp": lambda: arrow_page("R", RED, False),
    "Prog empf.bmp": lambda: arrow_page("P", GREEN, True),
    "Par empf.bmp": lambda: arrow_page("PA", GREEN, True),
    "Reg empf.bmp": lambda: arrow_page("R", GREEN, True),
    "reset.bmp": lambda: badge(RED, "R"),
    "Suchen.bmp": lambda: badge(BLUE, "?"),
    "help.bmp": lambda: badge((0, 120, 160), "?"),
    "Save.bmp": lambda: page(BLUE, "S"),
    "print.bmp": lambda: page(GREY, "D"),
    "Undo.bmp": lambda: badge(GREY, "<"),
    "Redo.bmp": lambda: badge(GREY, ">"),
    "Cut.bmp": lambda: badge(RED, "X"),
    "Copy.bmp": lambda: page(GREY, "C"),
    "insert.bmp": lambda: page(GREEN, "V"),
    "SuchenTxt.bmp": lambda: page(BLUE, "?"),
    "start.bmp": lambda: badge(GREEN, ">"),
    "pause.bmp": lambda: badge(ORANGE, "I"),
    "stop.bmp": lambda: badge(RED, "O"),
    "single.bmp": lambda: badge(BLUE, "S"),
    "VarWatch.bmp": lambda: page(ORANGE, "V"),
    "Einzug_groesser.bmp": lambda: page(GREY, ">"),
    "Einzug_kleiner.bmp": lambda: page(GREY, "<"),
    "Kommentieren.bmp": lambda: page(GREEN, "/"),
    "Kommentieren_aufheben.bmp": lambda: page(RED, "/"),
    "bookmark_toggle.bmp": lambda: badge(BLUE, "B"),
    "bookmark_prev.bmp": lambda: badge(BLUE, "<"),
    "bookmark_next.bmp": lambda: badge(BLUE, ">"),
    "bookmark_del.bmp": lambda: badge(RED, "B"),
    "Auswahl.bmp": lambda: badge(GREY, "A"),
    "Zoom.bmp": lambda: badge(GREY, "Z"),
    "Verschieben.bmp": lambda: badge(GREY, "M"),
    "Linie zeichnen.bmp": lambda: plot('line'),
    "CW zeichnen.bmp": lambda: plot('cw'),
    "CCW zeichnen.bmp": lambda: plot('ccw'),
    "Linie einfügen.bmp": lambda: with_plus(plot('line')),
    "CW einfügen.bmp": lambda: with_plus(plot('cw')),
    "CCW einfügen.bmp": lambda: with_plus(plot('ccw')),
}


def write_bmp(path, img):
    row_bytes = 16 * 3  # 48, already a multiple of four
    pixels = b"".join(bytes(c for px in row for c in (px[2], px[1], px[0])) for row in reversed(img))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    assert len(pixels) == row_bytes * 16
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Bitmaps")
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES.items():
        write_bmp(os.path.join(out, name), draw())


if __name__ == "__main__":
    main()
