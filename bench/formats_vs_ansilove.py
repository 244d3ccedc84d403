#!/usr/bin/env python3
"""Draws the loaders' formats both ways and counts the pictures that come out pixel-identical.

    bench/formats_vs_ansilove.py QUIRE_CONVERT [ART_DIR] [PIECES]

Takes up to PIECES (default 20) ANSI files under ART_DIR (e.g. the local corpus; without one,
pictures drawn here), reads each one's cells through `quire-convert --to json`, and writes them
again as XBin (its own palette and an 8x8, 8x14 or 8x16 console font, compressed), XBin with
512 glyphs, ArtWorx ADF, iCE Draw IDF (with runs), TundraDraw TND (24-bit colours), BIN (160
columns) and PCBoard. Each is converted by `ansilove -S` and by `quire-convert --to png`, and
the table gives, per format, the pictures whose pixels are all the same and the share of pixels
that differ over all of them. Nothing is written outside a temporary folder.

Without ART_DIR the drawn pictures hold every attribute, and their BINs differ where a blinking
cell has a black background (attributes 0x80-0x8F): ansilove draws that background dark grey
without iCE (see quire-convert(1), "Files read"); with those cells made steady they are the same.
"""
import glob
import gzip
import json
import os
import random
import struct
import subprocess
import sys
import tempfile

from fidelity_corpus import read_png


def console_font(height):
    """The first 256 glyphs of a Debian console font of 8 x height pixels, or None."""
    for path in sorted(glob.glob('/usr/share/consolefonts/*VGA%d.psf.gz' % height)):
        data = gzip.open(path).read()
        if data[:2] == b'\x36\x04':
            return data[4:4 + 256 * height]
        if data[:4] == b'\x72\xb5\x4a\x86':
            header, _, _, _, size, rows, width = struct.unpack('<7I', data[4:32])
            if rows == height and width == 8:
                return data[header:header + 256 * size]
    return None


def drawn_font(rnd, height):
    """Glyphs of random pixels, where no console fonts are installed."""
    return bytes(rnd.randrange(256) for _ in range(256 * height))


def sauce(data_type, file_type, width=0, flags=0):
    return (b'SAUCE00' + b'formats'.ljust(35) + b'quire'.ljust(20) + b''.ljust(20) +
            b'20260101' + struct.pack('<I', 0) + bytes([data_type, file_type]) +
            struct.pack('<HHHH', width, 0, 0, 0) + bytes([0, flags]) + b'\0' * 22)


def dac_palette(seed):
    rnd = random.Random(seed)
    return bytes(rnd.randrange(64) for _ in range(48))


def xbin_runs(cells):
    """Cells as XBin runs: a repeated pair, else literal pairs."""
    out, i, n = bytearray(), 0, len(cells) // 2
    while i < n:
        run = 1
        while i + run < n and run < 64 and cells[2 * (i + run):2 * (i + run) + 2] == cells[2 * i:2 * i + 2]:
            run += 1
        if run > 1:
            out += bytes([0xC0 | (run - 1)]) + cells[2 * i:2 * i + 2]
        else:
            j = i
            while j < n and j - i < 64 and (j + 1 >= n or cells[2 * j:2 * j + 2] != cells[2 * j + 2:2 * j + 4]):
                j += 1
            j = max(j, i + 1)
            out += bytes([j - i - 1]) + cells[2 * i:2 * j]
            run = j - i
        i += run
    return bytes(out)


def idf_runs(cells):
    out, i, n = bytearray(), 0, len(cells) // 2
    while i < n:
        pair = cells[2 * i:2 * i + 2]
        run = 1
        while i + run < n and run < 255 and cells[2 * (i + run):2 * (i + run) + 2] == pair:
            run += 1
        if run > 3 or pair == b'\x01\x00':
            out += bytes([1, 0, run, 0]) + pair
        else:
            out += pair * run
        i += run
    return bytes(out)


def pieces(width, rows, cells, seed):
    """Every format's file for one picture of width x rows cells."""
    rnd = random.Random(seed)
    height = rnd.choice([8, 14, 16])
    font = console_font(height) or drawn_font(rnd, height)
    palette = dac_palette(seed)
    out = {}
    header = b'XBIN\x1a' + struct.pack('<HHB', width, rows, height)
    out['xb'] = header + bytes([0x01 | 0x02 | 0x04 | 0x08]) + palette + font + xbin_runs(cells)
    second = bytes(b ^ 0xFF for b in font)
    out['512.xb'] = header + bytes([0x01 | 0x02 | 0x08 | 0x10]) + palette + font + second + cells
    if width == 80:
        dac = bytes(rnd.randrange(64) for _ in range(192))
        font16 = console_font(16) or drawn_font(rnd, 16)
        out['adf'] = b'\x01' + dac + font16 + cells
        out['idf'] = (b'\x041.4' + struct.pack('<HHHH', 0, 0, 79, rows - 1) + idf_runs(cells) +
                      font16 + palette)
        tnd = bytearray(b'\x18TUNDRA24')
        for i in range(0, len(cells), 2):
            ch, attr = cells[i], cells[i + 1]
            fg = (attr & 15) * 0x0F0D0B ^ 0x102030
            bg = (attr >> 4) * 0x0B0D0F ^ 0x030201
            if ch in (1, 2, 4, 6):
                ch = 32
            tnd += bytes([6, ch]) + struct.pack('>II', fg & 0xFFFFFF, bg & 0xFFFFFF)
        out['tnd'] = bytes(tnd)
        pcb = bytearray()
        for y in range(rows):
            last = None
            for x in range(80):
                ch, attr = cells[2 * (y * 80 + x)], cells[2 * (y * 80 + x) + 1]
                if attr != last:
                    pcb += b'@X%02X' % attr
                    last = attr
                pcb += bytes([ch if ch not in (10, 13, 26, 27, ord('@')) else 32])
            pcb += b'\r\n' if y + 1 < rows else b''
        out['pcb'] = bytes(pcb)
    if width <= 160:
        bin_cells = bytearray()
        for y in range(rows):
            bin_cells += cells[2 * y * width:2 * (y + 1) * width] + b' \x07' * (160 - width)
        out['bin'] = bytes(bin_cells) + b'\x1a' + sauce(5, 80)
    return out


def ansi_cells(convert, path):
    picture = json.loads(subprocess.run([convert, '--to', 'json', path], capture_output=True,
                                        check=True).stdout)
    rows = [bytes.fromhex(r) for r in picture['rows']]
    width = max(1, max((len(r) // 2 for r in rows), default=1))
    width = 80 if width <= 80 else width
    cells = b''.join(r + b' \x07' * (width - len(r) // 2) for r in rows)
    return width, len(rows), cells


def drawn_pictures(count):
    """Pictures of every glyph and attribute, for a run without art files."""
    for seed in range(count):
        rnd = random.Random(seed)
        rows = rnd.randrange(2, 30)
        yield 80, rows, bytes(rnd.randrange(256) if i % 2 else rnd.randrange(32, 256)
                              for i in range(80 * rows * 2))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    convert = os.path.abspath(sys.argv[1])
    art = sys.argv[2] if len(sys.argv) > 2 else None
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    if art:
        files = sorted(glob.glob(os.path.join(art, '**', '*.[aA][nN][sS]'), recursive=True))
        random.Random(1).shuffle(files)
        pictures = []
        for path in files:
            if len(pictures) == count:
                break
            try:
                width, rows, cells = ansi_cells(convert, path)
            except (subprocess.CalledProcessError, ValueError):
                continue
            if 0 < rows <= 200 and width in (80, 160):
                pictures.append((width, rows, cells))
    else:
        pictures = list(drawn_pictures(count))
    totals = {}  # kind: [identical, tried, pixels, differing pixels, first difference]
    with tempfile.TemporaryDirectory() as tmp:
        for n, (width, rows, cells) in enumerate(pictures):
            for kind, data in pieces(width, rows, cells, n).items():
                path = os.path.join(tmp, 'p%d.%s' % (n, kind))
                open(path, 'wb').write(data)
                ours, theirs = path + '.quire.png', path + '.ansilove.png'
                subprocess.run(['ansilove', '-S', '-o', theirs, path], capture_output=True)
                subprocess.run([convert, '--to', 'png', '-o', ours, path], capture_output=True)
                t = totals.setdefault(kind, [0, 0, 0, 0, ''])
                t[1] += 1
                if not (os.path.exists(ours) and os.path.exists(theirs)):
                    t[4] = t[4] or 'p%d: a side failed' % n
                    continue
                a, b = read_png(ours), read_png(theirs)
                if a[:2] != b[:2]:
                    t[2] += a[0] * a[1]
                    t[3] += a[0] * a[1]
                    t[4] = t[4] or 'p%d: %dx%d against %dx%d' % (n, a[0], a[1], b[0], b[1])
                    continue
                wrong = sum(ra[i:i + 3] != rb[i:i + 3]
                            for ra, rb in zip(a[2], b[2]) for i in range(0, len(ra), 3))
                t[0] += wrong == 0
                t[2] += a[0] * a[1]
                t[3] += wrong
                t[4] = t[4] or ('' if wrong == 0 else 'p%d: %d pixels' % (n, wrong))
    print('%-8s %10s %14s  %s' % ('format', 'identical', 'pixels differ', 'first difference'))
    for kind in sorted(totals):
        same, tried, pixels, differ, note = totals[kind]
        print('%-8s %4d of %-3d %13.3f%%  %s' % (kind, same, tried, 100.0 * differ / max(pixels, 1),
                                                note))


if __name__ == '__main__':
    main()
