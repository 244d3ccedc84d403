#!/usr/bin/env python3
"""Draws the example ANSI files: harbour.ans (a still picture) and lighthouse.ans (an animation).

Run from anywhere: python3 examples/make_examples.py [--out DIR]. Python 3 only, no packages.

Both pictures are 80 x 24 cells of code page 437 bytes with ANSI colour sequences, CR LF line
ends, and after the 0x1A end-of-file byte a one-line record of our own ("ZTRP1 ...") that a
player must never show. A row that fills all 80 columns has no CR LF: writing the 80th cell
already moves the cursor to the next row.
"""

import argparse
import math
import os

# Attribute colour numbers (the display's order) and bits.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
BRIGHT = 0x08
BLINK = 0x80
DARKGREY, LBLUE, LCYAN, LRED, YELLOW, WHITE = 8, 9, 11, 12, 14, 15

# Code page 437 bytes used by the pictures.
FULL, LOWER, UPPER, LEFT, RIGHT = 0xDB, 0xDC, 0xDF, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
VBAR, HBAR, DHBAR, SQUARE, BULLET, MIDDOT = 0xB3, 0xC4, 0xCD, 0xFE, 0xF9, 0xFA
SUN, TRIANGLE, APPROX = 0x0F, 0x1E, 0xF7

COLS, ROWS = 80, 24
ESC = b"\x1b"
# Bytes the player acts on instead of showing; a picture cell can never hold them.
CONTROL = {0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A, 0x1B}
# ColourMap's inverse: attribute colour number -> ANSI colour index.
ANSI_OF = [0, 4, 2, 6, 1, 5, 3, 7]


def attr(fg, bg=BLACK):
    """fg may carry BRIGHT and BLINK; bg is 0 to 7."""
    return (fg & 0x8F) | (bg << 4)


def rng(seed):
    """A small deterministic generator so redrawing gives the same bytes."""
    state = seed & 0xFFFFFFFF

    def next_value(n):
        nonlocal state
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        return (state >> 8) % n

    return next_value


class Canvas:
    def __init__(self):
        self.cells = [[(0x20, 0x07)] * COLS for _ in range(ROWS)]

    def put(self, col, row, ch, a):
        if 1 <= col <= COLS and 1 <= row <= ROWS:
            assert ch not in CONTROL, hex(ch)
            self.cells[row - 1][col - 1] = (ch, a)

    def get(self, col, row):
        return self.cells[row - 1][col - 1]

    def fill(self, left, top, right, bottom, ch, a):
        for row in range(top, bottom + 1):
            for col in range(left, right + 1):
                self.put(col, row, ch, a)

    def text(self, col, row, s, a):
        for i, c in enumerate(s.encode("cp437")):
            self.put(col + i, row, c, a)

    def copy(self):
        other = Canvas()
        other.cells = [list(r) for r in self.cells]
        return other


def blank_on_black(cell):
    ch, a = cell
    return ch == 0x20 and (a & 0x70) == 0 and not a & BLINK


class Writer:
    """Turns cell changes into player bytes, tracking the cursor and attribute the way the player
    does (1-based, wrap after column 80)."""

    def __init__(self):
        self.out = bytearray(ESC + b"[0m" + ESC + b"[2J" + ESC + b"[H")
        self.attr = 0x07
        self.col, self.row = 1, 1
        self.saved = None

    def sgr(self, a):
        if a == self.attr:
            return
        old = self.attr
        parts = []
        if (old & ~a) & 0x88:  # intensity or blink must go: only a reset clears them
            parts.append("0")
            old = 0x07
        if a & BRIGHT and not old & BRIGHT:
            parts.append("1")
        if a & BLINK and not old & BLINK:
            parts.append("5")
        if (a & 7) != (old & 7) or "0" in parts:
            parts.append(str(30 + ANSI_OF[a & 7]))
        if (a >> 4) & 7 != (old >> 4) & 7 or "0" in parts:
            parts.append(str(40 + ANSI_OF[(a >> 4) & 7]))
        self.out += ESC + b"[" + ";".join(parts).encode() + b"m"
        self.attr = a

    def write(self, ch, a):
        self.sgr(a)
        self.out.append(ch)
        self.col += 1
        if self.col > COLS:
            self.col = 1
            self.row += 1

    def crlf(self):
        self.out += b"\r\n"
        self.col = 1
        self.row += 1

    def save(self):
        self.out += ESC + b"[s"
        self.saved = (self.col, self.row)

    def restore(self):
        self.out += ESC + b"[u"
        self.col, self.row = self.saved

    def move(self, col, row):
        """The shortest of: restore, absolute, relative moves, CR plus forward."""
        if (col, row) == (self.col, self.row):
            return
        options = []
        if self.saved == (col, row):
            options.append(ESC + b"[u")
        options.append(ESC + b"[" + (b"%d;%dH" % (row, col) if (row, col) != (1, 1) else b"H"))
        rel = b""
        if row < self.row:
            rel += ESC + b"[%dA" % (self.row - row) if self.row - row > 1 else ESC + b"[A"
        elif row > self.row:
            rel += ESC + b"[%dB" % (row - self.row) if row - self.row > 1 else ESC + b"[B"
        if col < self.col:
            rel += ESC + b"[%dD" % (self.col - col) if self.col - col > 1 else ESC + b"[D"
        elif col > self.col:
            rel += ESC + b"[%dC" % (col - self.col) if col - self.col > 1 else ESC + b"[C"
        options.append(rel)
        best = min(options, key=len)
        self.out += best
        self.col, self.row = col, row

    def picture(self, canvas):
        """The whole canvas from the top-left corner of a cleared screen, row by row (runs of
        blanks on black are skipped with cursor-forward). A row whose column 80 shows something
        is written to its end and the write into column 80 moves the cursor to the next row; any
        other row ends in CR LF after its last visible cell, the last row without one. So every
        row is entered exactly once, as a viewer that adds a row for each line it starts counts
        them: no empty rows below the picture."""
        for row in range(1, ROWS + 1):
            cells = canvas.cells[row - 1]
            last = max((i + 1 for i, c in enumerate(cells) if not blank_on_black(c)), default=0)
            col = 1
            while col <= last:
                run = col
                while run <= last and blank_on_black(cells[run - 1]):
                    run += 1
                if run - col >= 4:
                    self.out += ESC + b"[%dC" % (run - col)
                    self.col = run
                    col = run
                    continue
                ch, a = cells[col - 1]
                self.write(ch, a)
                col += 1
            if last < COLS and row < ROWS:
                self.crlf()

    def changes(self, screen, target, order=None):
        """Draws the cells where target differs from screen, then makes screen equal to target."""
        cells = order or [(c, r) for r in range(1, ROWS + 1) for c in range(1, COLS + 1)]
        for col, row in cells:
            if screen.get(col, row) == target.get(col, row):
                continue
            self.move(col, row)
            ch, a = target.get(col, row)
            self.write(ch, a)
            screen.put(col, row, ch, a)

    def finish(self, record):
        self.sgr(0x07)
        self.out += b"\x1a" + record.encode("ascii") + b"\r\n"
        return bytes(self.out)


def record(title, rows):
    return "ZTRP1 title:%s; group:quire project; cols:80; rows:%d" % (title, rows)


# ------------------------------------------------------------------------------------------------
# Harbour at dusk: a still picture.


def sky(c, r, rand):
    """Night above, dusk glow at the horizon."""
    bands = {
        1: (0x20, attr(GREY)),
        2: (0x20, attr(GREY)),
        3: (0x20, attr(GREY)),
        4: (LIGHT, attr(BLUE)),
        5: (MEDIUM, attr(BLUE)),
        6: (DARK, attr(BLUE)),
        7: (0x20, attr(GREY, BLUE)),
        8: (LIGHT, attr(MAGENTA, BLUE)),
        9: (MEDIUM, attr(MAGENTA, BLUE)),
        10: (LIGHT, attr(RED, MAGENTA)),
        11: (MEDIUM, attr(BROWN, RED)),
        12: (LIGHT, attr(YELLOW, RED)),
    }
    cell = bands[r]
    if r <= 7 and rand(23) == 0:
        stars = [(BULLET, GREY), (MIDDOT, WHITE), (ord("*"), WHITE), (ord("+"), GREY)]
        ch, fg = stars[rand(len(stars))]
        bg = BLUE if r in (6, 7) else BLACK
        if r in (4, 5, 6):
            ch, fg = BULLET, WHITE
        return ch, attr(fg | (BLINK if rand(5) == 0 else 0), bg)
    return cell


def water(c, r, rand):
    roll = rand(100)
    if roll < 8:
        return APPROX, attr(CYAN, BLUE)
    if roll < 14:
        return ord("~"), attr(LCYAN, BLUE)
    if roll < 20 and r > 17:
        return LIGHT, attr(CYAN, BLUE)
    if roll < 24:
        return HBAR, attr(CYAN, BLUE)
    return 0x20, attr(GREY, BLUE)


def harbour_base():
    rand = rng(1987)
    cv = Canvas()
    for r in range(1, 13):
        for c in range(1, COLS + 1):
            cv.put(c, r, *sky(c, r, rand))
    for r in range(13, ROWS + 1):
        for c in range(1, COLS + 1):
            cv.put(c, r, *water(c, r, rand))

    # The town across the water: roofs against the glow, lit windows.
    heights = [0] * (COLS + 1)
    c = 38
    while c <= COLS:
        w, h = 3 + rand(5), 1 + rand(3)
        for x in range(c, min(c + w, COLS + 1)):
            heights[x] = h
        c += w
    heights[55] = heights[56] = 4
    for c in range(38, COLS + 1):
        for r in range(13 - heights[c], 13):
            lit = rand(6) == 0 and r < 12
            cv.put(c, r, SQUARE if lit else 0x20, attr(YELLOW if lit else GREY, BLACK))
        if heights[c]:
            cv.put(c, 12 - heights[c], LOWER, attr(BLACK, cv.get(c, 12 - heights[c])[1] >> 4))
    cv.put(55, 8, TRIANGLE, attr(BLACK, BLUE))
    cv.put(56, 8, TRIANGLE, attr(BLACK, BLUE))
    cv.put(55, 7, ord("+"), attr(DARKGREY, BLUE))

    # The breakwater and its lighthouse on the left.
    for r, right in ((13, 19), (14, 16), (15, 12)):
        for c in range(1, right + 1):
            cv.put(c, r, [FULL, DARK, MEDIUM][r - 13], attr(DARKGREY, BLUE))
    cv.put(20, 13, LOWER, attr(DARKGREY, BLUE))
    for r in range(5, 13):
        left, right = (9, 11) if r < 8 else (8, 12)
        fg = RED if (r // 2) % 2 else WHITE
        for c in range(left, right + 1):
            cv.put(c, r, FULL, attr(fg))
    cv.put(10, 9, SQUARE, attr(YELLOW, RED))
    cv.put(7, 12, LOWER, attr(DARKGREY, cv.get(7, 12)[1] >> 4))
    cv.put(13, 12, LOWER, attr(DARKGREY, cv.get(13, 12)[1] >> 4))
    cv.fill(8, 4, 12, 4, LOWER, attr(DARKGREY))
    cv.fill(9, 3, 11, 3, FULL, attr(YELLOW | BLINK))
    cv.put(8, 3, VBAR, attr(DARKGREY))
    cv.put(12, 3, VBAR, attr(DARKGREY))
    cv.fill(9, 2, 11, 2, LOWER, attr(RED))
    cv.put(10, 1, BULLET, attr(RED))
    # Its light across the sky, fading with distance.
    for c in range(13, 34):
        d = c - 13
        cv.put(c, 3, DARK if d < 4 else MEDIUM if d < 10 else LIGHT, attr(YELLOW))
        if 9 <= d < 19:
            cv.put(c, 2, LIGHT, attr(BROWN))
        if 12 <= d < 18:
            cv.put(c, 4, LIGHT, attr(BROWN))
    for c in range(1, 8):
        cv.put(c, 3, MEDIUM if c > 4 else LIGHT, attr(YELLOW))
    # The light's glitter on the water below it.
    for r in range(16, 23):
        if r % 2 == 0 or r < 19:
            cv.put(10 + (r % 3) - 1, r, HBAR if r > 18 else DHBAR, attr(YELLOW, BLUE))

    # A fishing boat at its mooring, right of the middle.
    cv.fill(51, 15, 58, 15, FULL, attr(BROWN))
    cv.put(50, 15, LOWER, attr(BROWN, BLUE))
    cv.put(59, 15, LOWER, attr(BROWN, BLUE))
    cv.fill(51, 16, 58, 16, UPPER, attr(BROWN, BLUE))
    cv.fill(53, 14, 56, 14, FULL, attr(WHITE))
    cv.put(54, 14, SQUARE, attr(YELLOW, GREY))
    cv.put(55, 13, LOWER, attr(WHITE, BLUE))
    cv.put(58, 14, SUN, attr(YELLOW | BLINK, BLUE))
    for c in range(50, 60, 2):
        cv.put(c, 17, HBAR, attr(BROWN, BLUE))

    # The near quay: stone, bollards, crates, a lamp and the painter's line.
    cv.fill(1, 21, COLS, 21, LOWER, attr(DARKGREY, BLUE))
    for r in range(22, ROWS):
        for c in range(1, COLS + 1):
            cv.put(c, r, [MEDIUM, LIGHT, 0x20][rand(3)], attr(DARKGREY, GREY))
    for c in (18, 44):
        cv.put(c, 20, LOWER, attr(BLACK, BLUE))
        cv.put(c, 21, FULL, attr(BLACK))
    for c in range(19, 30):
        cv.put(c, 20, UPPER if c % 3 else HBAR, attr(BROWN, BLUE))
    cv.fill(60, 20, 63, 20, LOWER, attr(BROWN, BLUE))
    cv.fill(60, 21, 63, 21, FULL, attr(BROWN))
    cv.put(61, 21, ord("#"), attr(BLACK, BROWN))
    cv.put(64, 21, LOWER, attr(BROWN, BLUE))
    for r in range(17, 22):
        cv.put(72, r, VBAR, attr(DARKGREY, BLUE))
    cv.put(72, 16, SUN, attr(YELLOW | BLINK, BLUE))
    for r in range(18, 21):
        cv.put(72 + (r - 17), r, LIGHT, attr(BROWN, BLUE))
    # The caption on a black last row that stops short of column 80: the picture ends on its
    # own last row, with no row below it.
    cv.fill(1, ROWS, COLS, ROWS, 0x20, attr(GREY))
    cv.text(64, ROWS, "harbour at dusk", attr(DARKGREY))
    return cv


def moon(cv):
    """Drawn over the finished sky: the full moon and its path on the water."""
    cells = []
    shape = [(2, " \xdc\xdb\xdb\xdc "), (3, "\xdb\xdb\xdb\xdb\xdb\xdb"), (4, " \xdf\xdb\xdb\xdf ")]
    for r, s in shape:
        for i, ch in enumerate(s):
            if ch != " ":
                bg = cv.get(64 + i, r)[1] >> 4
                cells.append((64 + i, r, ord(ch), attr(WHITE if ch == "\xdb" else YELLOW, bg)))
    for r, span in ((13, 6), (14, 5), (15, 4), (16, 5), (17, 3), (18, 4), (19, 2), (20, 3)):
        for i in range(span):
            if (r + i) % 3:
                cells.append((64 + (6 - span) // 2 + i + (r % 2), r, UPPER, attr(YELLOW, BLUE)))
    return cells


def mast(col, bottom, top):
    return [(col, r, VBAR, attr(GREY, BLUE if r >= 7 else BLACK)) for r in range(bottom, top - 1, -1)]


def sailboat(cv):
    cells = []
    for r in range(7, 14):
        w = r - 6
        for i in range(w):
            bg = cv.get(37 + i, r)[1] >> 4
            cells.append((37 + i, r, FULL if i < w - 1 else LEFT, attr(WHITE, bg)))
        for i in range(min(w, 4)):
            if r >= 10:
                bg = cv.get(35 - i, r)[1] >> 4
                cells.append((35 - i, r, FULL if i < min(w, 4) - 1 else RIGHT, attr(GREY, bg)))
    for c in range(31, 44):
        cells.append((c, 14, FULL, attr(RED)))
    cells.append((30, 14, LOWER, attr(RED, BLUE)))
    cells.append((44, 14, LOWER, attr(RED, BLUE)))
    for c in range(32, 43):
        cells.append((c, 15, UPPER, attr(RED, BLUE)))
    for c in range(33, 42, 3):
        cells.append((c, 16, APPROX, attr(GREY, BLUE)))
    return cells


def harbour():
    cv = harbour_base()
    w = Writer()
    w.picture(cv)
    # Second pass over the finished picture, from the saved end position: the moon with absolute
    # moves, the sailboat's mast climbed upwards (write, back one, up one), then the sails.
    w.save()
    final = cv.copy()
    for col, row, ch, a in moon(cv):
        w.move(col, row)
        w.write(ch, a)
        final.put(col, row, ch, a)
    w.move(36, 14)
    for col, row, ch, a in mast(36, 14, 5):
        w.write(ch, a)
        final.put(col, row, ch, a)
        if row > 5:
            w.out += ESC + b"[D" + ESC + b"[A"
            w.col, w.row = col, row - 1
    for col, row, ch, a in sailboat(cv):
        w.move(col, row)
        w.write(ch, a)
        final.put(col, row, ch, a)
    w.restore()
    return w.finish(record("Harbour at dusk", ROWS)), final


# ------------------------------------------------------------------------------------------------
# The lighthouse: an animation. The beam turns round: long to one side, towards us (the lamp
# flares), long to the other side, away from us (the lamp dims).

LAMP_COL, LAMP_ROW = 40, 6
STEPS = 16  # frames per turn
TURNS = 2


def lighthouse_scene():
    rand = rng(7)
    cv = Canvas()
    for r in range(1, 16):
        for c in range(1, COLS + 1):
            if rand(29) == 0 and r < 14:
                ch = [BULLET, MIDDOT, ord("*")][rand(3)]
                cv.put(c, r, ch, attr([GREY, WHITE, DARKGREY][rand(3)] | (BLINK if rand(7) == 0 else 0)))
    for r in range(14, 16):
        for c in range(1, COLS + 1):
            cv.put(c, r, LIGHT if r == 14 else MEDIUM, attr(BLUE))
    for r in range(16, ROWS + 1):
        for c in range(1, COLS + 1):
            cv.put(c, r, *water(c, r, rand))
    # The rock, widening into the sea.
    for r, half in ((15, 5), (16, 7), (17, 9), (18, 10)):
        for c in range(40 - half, 40 + half + 1):
            cv.put(c, r, [FULL, DARK, MEDIUM][rand(3)] if abs(c - 40) < half else LOWER, attr(DARKGREY, BLUE if r > 15 else BLACK))
    # The tower: red and white bands, a gallery, the lamp room and the roof.
    for r in range(8, 15):
        half = 1 if r < 11 else 2
        fg = RED if (r // 2) % 2 else WHITE
        for c in range(40 - half, 40 + half + 1):
            cv.put(c, r, FULL, attr(fg))
    cv.put(40, 12, SQUARE, attr(YELLOW, RED))
    cv.fill(37, 7, 43, 7, LOWER, attr(DARKGREY))
    cv.put(38, 6, VBAR, attr(DARKGREY))
    cv.put(42, 6, VBAR, attr(DARKGREY))
    cv.fill(38, 5, 42, 5, LOWER, attr(RED))
    cv.put(40, 4, TRIANGLE, attr(RED))
    cv.text(3, 24, "zoetrope", attr(CYAN, BLUE))
    return cv


def beam_cells(step):
    """The beam at one step of its turn: cells drawn over the sky."""
    angle = 2 * math.pi * step / STEPS
    reach = math.cos(angle)  # +1 right, -1 left
    facing = math.sin(angle)  # +1 towards us
    cells = {}
    lamp = FULL if facing > 0.5 else DARK if facing > -0.5 else MEDIUM
    for c in range(39, 42):
        cells[(c, LAMP_ROW)] = (lamp, attr(WHITE if facing > 0.5 else YELLOW))
    if facing > 0.7:
        for c in (36, 37, 43, 44):
            cells[(c, LAMP_ROW)] = (LIGHT, attr(YELLOW))
    length = int(abs(reach) * 36)
    side = 1 if reach > 0 else -1
    for d in range(1, length + 1):
        c = LAMP_COL + side * (2 + d)
        if not 1 <= c <= COLS - 1:
            break
        shade = DARK if d < length * 0.25 else MEDIUM if d < length * 0.6 else LIGHT
        cells[(c, LAMP_ROW)] = (shade, attr(YELLOW))
        if d > length * 0.3:
            cells[(c, LAMP_ROW - 1)] = (LIGHT, attr(BROWN))
        if d > length * 0.5:
            cells[(c, LAMP_ROW + 1)] = (LIGHT, attr(BROWN))
    return cells


def lighthouse(hold):
    scene = lighthouse_scene()
    w = Writer()
    w.picture(scene)
    screen = scene.copy()
    w.move(LAMP_COL, LAMP_ROW)
    w.save()
    # Step 0 points right at full length: the first and the last frame.
    for frame in range(TURNS * STEPS + 1):
        step = frame % STEPS
        target = scene.copy()
        for (c, r), (ch, a) in beam_cells(step).items():
            target.put(c, r, ch, a)
        w.out += ESC + b"[H"
        w.col, w.row = 1, 1
        order = [(c, r) for r in range(LAMP_ROW - 1, LAMP_ROW + 2) for c in range(1, COLS + 1)]
        w.changes(screen, target, order)
        # Hold the frame: the lamp is drawn again from the saved position, which keeps the picture
        # unchanged while the console takes the bytes.
        for _ in range(hold):
            w.restore()
            w.out += ESC + b"[D"
            w.col -= 1
            for c in range(39, 42):
                w.write(*target.get(c, LAMP_ROW))
    w.move(1, 24)
    w.crlf()
    return w.finish(record("Lighthouse", ROWS)), screen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument(
        "--hold", type=int, default=1200,
        help="lamp redraws per animation frame: the player has no timing, so this paces it")
    args = parser.parse_args()
    for name, (data, _) in (("harbour.ans", harbour()), ("lighthouse.ans", lighthouse(args.hold))):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
