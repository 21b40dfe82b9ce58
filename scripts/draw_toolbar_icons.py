#!/usr/bin/env python3
"""Draws the tool-bar pictures and the program's icon as SVG files.

Every picture is drawn on a 16 x 16 grid (the tool bar's size), with strokes
on half pixels, so it is sharp at 16 px and at a display scale of 2. The files
are named after the command id of their button: resources/icons/toolbar/<id>.svg.
Run it again after changing a picture; the SVG files are committed.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")

INK = "#263238"
BLUE = "#1565c0"
LIGHT = "#e3f2fd"
GREEN = "#2e7d32"
RED = "#c62828"
AMBER = "#f9a825"
PAPER = "#ffffff"
FONT = "font-family='DejaVu Sans, Arial, sans-serif' font-weight='bold'"


def svg(body, size=16):
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{size}' height='{size}' "
            f"viewBox='0 0 16 16'>{body}</svg>\n")


def page(x=2.5, w=9):
    r = x + w
    return (f"<path d='M{x} 1.5 H{r - 3} L{r} 4.5 V14.5 H{x} Z' fill='{PAPER}' stroke='{INK}'/>"
            f"<path d='M{r - 3} 1.5 V4.5 H{r}' fill='none' stroke='{INK}'/>")


def text(t, x, y, size, colour=INK, anchor="middle"):
    return f"<text x='{x}' y='{y}' font-size='{size}' {FONT} fill='{colour}' text-anchor='{anchor}'>{t}</text>"


def badge_plus(colour=GREEN):
    return (f"<circle cx='12.5' cy='12.5' r='3' fill='{colour}'/>"
            f"<path d='M12.5 10.8 V14.2 M10.8 12.5 H14.2' stroke='#fff' stroke-width='1.2'/>")


def sliders(x=4, y=6):
    out = ""
    for i, k in enumerate((2, 5, 3)):
        yy = y + 0.5 + i * 2.5
        out += f"<path d='M{x} {yy} H{x + 5}' stroke='{INK}'/>"
        out += f"<rect x='{x + k - 1}' y='{yy - 1}' width='2' height='2' fill='{BLUE}'/>"
    return out


def table(x=4, y=6):
    return (f"<rect x='{x + .5}' y='{y + .5}' width='5' height='6' fill='{LIGHT}' stroke='{BLUE}'/>"
            f"<path d='M{x + .5} {y + 2.5} H{x + 5.5} M{x + .5} {y + 4.5} H{x + 5.5} M{x + 2.5} {y + .5} V{y + 6.5}' "
            f"stroke='{BLUE}'/>")


def program_lines(x=4, y=6):
    return "".join(f"<path d='M{x} {y + .5 + 2 * i} H{x + w}' stroke='{BLUE}'/>" for i, w in enumerate((5, 3, 4, 5)))


def curve():
    return f"<path d='M4 12.5 C6 4, 8 4, 9.5 9 S 11 11, 11 6' fill='none' stroke='{BLUE}' stroke-width='1.3'/>"


def arrow(direction, colour, x=12.5):
    if direction == "down":  # received: into the page
        return (f"<path d='M{x} 1 V8' stroke='{colour}' stroke-width='1.6'/>"
                f"<path d='M{x - 3} 6 L{x} 9.5 L{x + 3} 6 Z' fill='{colour}'/>")
    return (f"<path d='M{x} 9.5 V2.5' stroke='{colour}' stroke-width='1.6'/>"
            f"<path d='M{x - 3} 4 L{x} 0.5 L{x + 3} 4 Z' fill='{colour}'/>")


def magnifier(cx=6.5, cy=6.5, r=4, colour=INK, fill=LIGHT):
    return (f"<circle cx='{cx}' cy='{cy}' r='{r}' fill='{fill}' stroke='{colour}' stroke-width='1.3'/>"
            f"<path d='M{cx + r * .7} {cy + r * .7} L14.5 14.5' stroke='{colour}' stroke-width='2.2' stroke-linecap='round'/>")


def curved_arrow(mirror):
    body = (f"<path d='M4.5 6.5 H10 A3.5 3.5 0 0 1 10 13.5 H6' fill='none' stroke='{BLUE}' stroke-width='1.6'/>"
            f"<path d='M1.5 6.5 L5.5 3 V10 Z' fill='{BLUE}'/>")
    return f"<g transform='translate(16 0) scale(-1 1)'>{body}</g>" if mirror else body


def word(t, colour=BLUE):
    size = 7 if len(t) <= 2 else 6
    return (f"<rect x='0.5' y='2.5' width='15' height='11' rx='2' fill='{LIGHT}' stroke='{colour}'/>"
            + text(t, 8, 10.5, size, colour))


def arc(clockwise, plus=False):
    # An arc over the base line with its arrow head at the end it runs to;
    # counter-clockwise is the mirror picture.
    body = (f"<path d='M3 12 A5 5 0 0 1 13 12' fill='none' stroke='{BLUE}' stroke-width='1.4'/>"
            f"<path d='M13 12 L10.5 9.5 M13 12 L14.8 8.8' stroke='{BLUE}' stroke-width='1.4' stroke-linecap='round'/>")
    if not clockwise:
        body = f"<g transform='translate(16 0) scale(-1 1)'>{body}</g>"
    if plus:
        body += badge_plus()
    return body


def line(plus=False):
    body = (f"<path d='M2.5 13.5 L12.5 3.5' stroke='{BLUE}' stroke-width='1.5'/>"
            f"<circle cx='2.5' cy='13.5' r='1.5' fill='{INK}'/><circle cx='12.5' cy='3.5' r='1.5' fill='{INK}'/>")
    if plus:
        body += badge_plus()
    return body


def bookmark(extra=""):
    return (f"<path d='M4.5 1.5 H11.5 V14.5 L8 11 L4.5 14.5 Z' fill='{BLUE}' stroke='{INK}'/>" + extra)


def indent(more):
    tip = "M1.5 5 L4.5 8 L1.5 11 Z" if more else "M4.5 5 L1.5 8 L4.5 11 Z"
    return (f"<path d='{tip}' fill='{BLUE}'/>"
            + "".join(f"<path d='M{7 if 0 < i < 3 else 1} {2.5 + 3.5 * i} H15' stroke='{INK}'/>" for i in range(4)))


ICONS = {
    # File > New and the file commands
    32771: page() + program_lines() + badge_plus(),
    32773: page() + sliders() + badge_plus(),
    32774: page() + table() + badge_plus(),
    32977: page() + curve() + badge_plus(),
    33108: (f"<rect x='1.5' y='2.5' width='13' height='9' rx='1' fill='{LIGHT}' stroke='{INK}'/>"
            f"<rect x='3.5' y='4.5' width='4' height='2' fill='{BLUE}'/><rect x='3.5' y='7.5' width='4' height='2' fill='{GREEN}'/>"
            f"<circle cx='11' cy='7' r='2' fill='{AMBER}' stroke='{INK}'/>"
            f"<path d='M5.5 14.5 H10.5 M8 11.5 V14.5' stroke='{INK}'/>"),
    57601: (f"<path d='M1.5 3.5 H6 L7.5 5 H13.5 V13.5 H1.5 Z' fill='{AMBER}' stroke='{INK}'/>"
            f"<path d='M1.5 13.5 L4 7.5 H15.5 L13.5 13.5 Z' fill='#ffe082' stroke='{INK}'/>"),
    57603: (f"<path d='M1.5 1.5 H12 L14.5 4 V14.5 H1.5 Z' fill='{BLUE}' stroke='{INK}'/>"
            f"<rect x='4' y='1.5' width='7' height='4.5' fill='{PAPER}' stroke='{INK}'/>"
            f"<rect x='8.5' y='2.5' width='1.5' height='2.5' fill='{INK}'/>"
            f"<rect x='3.5' y='8.5' width='9' height='6' fill='{PAPER}' stroke='{INK}'/>"),
    57607: (f"<rect x='4.5' y='1.5' width='7' height='5' fill='{PAPER}' stroke='{INK}'/>"
            f"<rect x='1.5' y='6.5' width='13' height='6' rx='1' fill='#90a4ae' stroke='{INK}'/>"
            f"<rect x='4.5' y='10.5' width='7' height='4' fill='{PAPER}' stroke='{INK}'/>"
            f"<circle cx='12.5' cy='8.5' r='.8' fill='{GREEN}'/>"),
    57664: (f"<circle cx='8' cy='8' r='6.5' fill='{BLUE}'/>" + text("?", 8, 12, 10, "#fff")),
    # Edit
    57643: curved_arrow(False),
    57644: curved_arrow(True),
    57635: (f"<circle cx='4.5' cy='12' r='2.2' fill='none' stroke='{INK}' stroke-width='1.3'/>"
            f"<circle cx='11.5' cy='12' r='2.2' fill='none' stroke='{INK}' stroke-width='1.3'/>"
            f"<path d='M6 10.3 L11.5 1.5 M10 10.3 L4.5 1.5' stroke='{INK}' stroke-width='1.3'/>"),
    57634: (f"<rect x='1.5' y='1.5' width='8' height='10' fill='{PAPER}' stroke='{INK}'/>"
            f"<rect x='6.5' y='4.5' width='8' height='10' fill='{LIGHT}' stroke='{BLUE}'/>"
            f"<path d='M8.5 7.5 H12.5 M8.5 9.5 H12.5 M8.5 11.5 H11' stroke='{BLUE}'/>"),
    57637: (f"<rect x='2.5' y='2.5' width='10' height='12' rx='1' fill='{AMBER}' stroke='{INK}'/>"
            f"<rect x='5.5' y='1.5' width='4' height='2.5' fill='#90a4ae' stroke='{INK}'/>"
            f"<rect x='6.5' y='6.5' width='8' height='8' fill='{PAPER}' stroke='{BLUE}'/>"
            f"<path d='M8.5 9 H12.5 M8.5 11 H12.5' stroke='{BLUE}'/>"),
    32876: magnifier() + f"<path d='M4.5 5.5 H8.5 M4.5 7.5 H7.5' stroke='{BLUE}'/>",
    # The controller
    32865: (f"<path d='M11.3 3.7 A5.5 5.5 0 1 1 4.7 3.7' fill='none' stroke='{RED}' stroke-width='1.8'/>"
            f"<path d='M8 1 V8' stroke='{RED}' stroke-width='1.8'/>"),
    32852: (f"<rect x='1.5' y='3.5' width='8' height='8' fill='#90a4ae' stroke='{INK}'/>"
            f"<path d='M3.5 1.5 V3.5 M7.5 1.5 V3.5 M3.5 11.5 V13.5 M7.5 11.5 V13.5' stroke='{INK}'/>"
            + magnifier(10, 10, 3.2, BLUE, PAPER)),
    32794: (f"<rect x='6.5' y='1.5' width='3' height='7' rx='1.5' fill='{RED}' stroke='{INK}'/>"
            f"<path d='M8 8.5 V11' stroke='{INK}' stroke-width='1.5'/>"
            f"<rect x='2.5' y='11.5' width='11' height='3' rx='1' fill='#90a4ae' stroke='{INK}'/>"),
    32976: (f"<circle cx='8' cy='8' r='5' fill='none' stroke='{BLUE}' stroke-width='1.3'/>"
            f"<path d='M8 0.5 V5 M8 11 V15.5 M0.5 8 H5 M11 8 H15.5' stroke='{INK}' stroke-width='1.3'/>"
            f"<circle cx='8' cy='8' r='1.3' fill='{RED}'/>"),
    32793: (f"<rect x='1.5' y='3.5' width='9' height='9' rx='1' fill='#90a4ae' stroke='{INK}'/>"
            f"<circle cx='6' cy='8' r='2.5' fill='{PAPER}' stroke='{INK}'/>"
            f"<path d='M10.5 8 H15' stroke='{INK}' stroke-width='2'/>"
            f"<path d='M12 5 A4 4 0 0 1 12 11' fill='none' stroke='{GREEN}' stroke-width='1.2'/>"),
    32792: (f"<rect x='0.5' y='4.5' width='15' height='7' rx='1' fill='{LIGHT}' stroke='{INK}'/>"
            + "".join(f"<circle cx='{3 + 3.3 * i}' cy='8' r='1.3' fill='{c}'/>"
                      for i, c in enumerate((GREEN, RED, GREEN, '#b0bec5')))),
    32898: (f"<rect x='4.5' y='0.5' width='7' height='15' rx='2' fill='{INK}'/>"
            f"<circle cx='8' cy='3.6' r='1.7' fill='{RED}'/><circle cx='8' cy='8' r='1.7' fill='{AMBER}'/>"
            f"<circle cx='8' cy='12.4' r='1.7' fill='{GREEN}'/>"),
    32823: f"<path d='M3.5 1.5 L13.5 8 L3.5 14.5 Z' fill='{GREEN}' stroke='{INK}'/>",
    32824: (f"<rect x='3.5' y='2.5' width='3' height='11' fill='{AMBER}' stroke='{INK}'/>"
            f"<rect x='9.5' y='2.5' width='3' height='11' fill='{AMBER}' stroke='{INK}'/>"),
    32825: f"<rect x='2.5' y='2.5' width='11' height='11' rx='1' fill='{RED}' stroke='{INK}'/>",
    32826: (f"<path d='M2.5 2.5 L10.5 8 L2.5 13.5 Z' fill='{GREEN}' stroke='{INK}'/>"
            f"<rect x='11.5' y='2.5' width='2' height='11' fill='{INK}'/>"),
    32859: (f"<rect x='0.5' y='2.5' width='15' height='11' rx='1' fill='{PAPER}' stroke='{INK}'/>"
            + text("x=1", 8, 10.5, 6.5, BLUE)),
    # Receive and send
    32786: page(1.5) + program_lines(3) + arrow("down", GREEN),
    32787: page(1.5) + sliders(3) + arrow("down", GREEN),
    32788: page(1.5) + table(3) + arrow("down", GREEN),
    32782: page(1.5) + program_lines(3) + arrow("up", BLUE),
    32783: page(1.5) + sliders(3) + arrow("up", BLUE),
    32784: page(1.5) + table(3) + arrow("up", BLUE),
    # The motion designer
    32982: f"<path d='M3.5 1.5 V13 L6.5 10 L9 14.5 L10.8 13.6 L8.4 9.2 H12.5 Z' fill='{PAPER}' stroke='{INK}'/>",
    33002: magnifier() + f"<path d='M4.5 6.5 H8.5 M6.5 4.5 V8.5' stroke='{INK}' stroke-width='1.2'/>",
    33007: (f"<path d='M8 1 V15 M1 8 H15' stroke='{INK}' stroke-width='1.3'/>"
            f"<path d='M8 0.5 L5.5 3.5 H10.5 Z M8 15.5 L5.5 12.5 H10.5 Z M0.5 8 L3.5 5.5 V10.5 Z M15.5 8 L12.5 5.5 V10.5 Z' fill='{INK}'/>"),
    32981: line(),
    32990: arc(True),
    32991: arc(False),
    32987: line(True),
    32993: arc(True, True),
    32995: arc(False, True),
    # The WXP code editor
    33055: indent(True),
    33056: indent(False),
    33059: word("//", GREEN),
    33060: word("//", GREEN) + f"<path d='M2 13 L14 3' stroke='{RED}' stroke-width='1.5'/>",
    33075: bookmark(),
    33077: bookmark(f"<path d='M10 8 H15 M10 8 L12.5 5.5 M10 8 L12.5 10.5' stroke='{GREEN}' stroke-width='1.5'/>"),
    33078: bookmark(f"<path d='M10 8 H15 M15 8 L12.5 5.5 M15 8 L12.5 10.5' stroke='{GREEN}' stroke-width='1.5'/>"),
    33080: bookmark(f"<path d='M10 5 L15 10 M15 5 L10 10' stroke='{RED}' stroke-width='1.6'/>"),
    33086: word("Pos"),
    33087: word("Ref"),
    33088: word("Par"),
    33089: word("Reg"),
    33093: word("Int"),
    33106: word("In"),
}

# The program's icon: a stepper motor's face (flange, rotor, teeth) on blue.
PROGRAM_ICON = (
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
    "<rect x='2' y='2' width='60' height='60' rx='12' fill='#1565c0'/>"
    "<rect x='10' y='10' width='44' height='44' rx='6' fill='#eceff1' stroke='#263238' stroke-width='2'/>"
    "<circle cx='16' cy='16' r='2.5' fill='#263238'/><circle cx='48' cy='16' r='2.5' fill='#263238'/>"
    "<circle cx='16' cy='48' r='2.5' fill='#263238'/><circle cx='48' cy='48' r='2.5' fill='#263238'/>"
    "<circle cx='32' cy='32' r='15' fill='#263238'/>"
    + "".join(f"<rect x='30' y='15' width='4' height='6' fill='#f9a825' transform='rotate({a} 32 32)'/>"
              for a in range(0, 360, 30))
    + "<circle cx='32' cy='32' r='8' fill='#f9a825'/><circle cx='32' cy='32' r='3' fill='#263238'/>"
    "</svg>\n")


def main():
    folder = os.path.join(ROOT, "toolbar")
    os.makedirs(folder, exist_ok=True)
    for command, body in ICONS.items():
        with open(os.path.join(folder, f"{command}.svg"), "w", encoding="utf-8") as out:
            out.write(svg(body))
    with open(os.path.join(ROOT, "kalvorin.svg"), "w", encoding="utf-8") as out:
        out.write(PROGRAM_ICON)


if __name__ == "__main__":
    main()
