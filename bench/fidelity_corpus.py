#!/usr/bin/env python3
"""quire-convert's PNGs against the reference renderer's (ansilove -S), pixel for pixel.

Converts every art file of ART_DIR both ways and prints how many pictures are identical, then
each remaining difference with the cause it is put down to and the number of pieces. A cause is
told by what the file holds (a SAUCE field, a kind of sequence) and confirmed by drawing the file
again both ways with that taken out (the flag cleared, the font named IBM VGA, the sequences
dropped, positions of 0 made 1): the last column counts the pieces that are then identical. See
the README's table for which side is right.

usage: bench/fidelity_corpus.py QUIRE_CONVERT ART_DIR [-j N] [-v] [--ansilove PATH]
Art files are those files.tsv in ART_DIR marks as "art" when it has one, else every file.
-v lists each differing file with its cause and first differing cell.
"""
import concurrent.futures
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

from convert_corpus import art_files, take_option


def unfilter(kind, line, prev, bpp):
    line = bytearray(line)
    for x in range(len(line)):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if kind == 1:
            line[x] = (line[x] + a) & 255
        elif kind == 2:
            line[x] = (line[x] + b) & 255
        elif kind == 3:
            line[x] = (line[x] + ((a + b) >> 1)) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return bytes(line)


def read_png(path):
    """(width, height, list of pixel rows as RGB bytes) of a non-interlaced PNG (palette of up
    to 8 bits, or 8-bit RGB / grey, alpha dropped: a browser's screenshot has it)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, plte = 8, [], None
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if interlace:
        raise ValueError("interlaced PNG")
    raw = zlib.decompress(b"".join(idat))
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    stride = (w * channels * depth + 7) // 8
    bpp = max(1, channels * depth // 8)
    if ctype == 3:
        colours = [plte[i:i + 3] for i in range(0, len(plte), 3)]
        colours += [b"\0\0\0"] * (256 - len(colours))
        per = 8 // depth
        mask = (1 << depth) - 1
        table = [b"".join(colours[(v >> (8 - depth * (k + 1))) & mask] for k in range(per))
                 for v in range(256)]
    rows, prev, at = [], bytes(stride), 0
    for _ in range(h):
        kind, line = raw[at], raw[at + 1:at + 1 + stride]
        at += 1 + stride
        if kind:
            line = unfilter(kind, line, prev, bpp)
        prev = line
        if ctype == 3:
            rows.append(b"".join(map(table.__getitem__, line))[:3 * w])
        elif ctype == 2:
            rows.append(bytes(line))
        elif ctype == 6:
            rgb = bytearray(3 * w)
            for c in range(3):
                rgb[c::3] = line[c::4]
            rows.append(bytes(rgb))
        else:
            grey = line[::2] if ctype == 4 else line
            rows.append(bytes(v for g in grey for v in (g, g, g)))
    return w, h, rows


def sauce(data):
    """(content, fields) of a file: the bytes before SAUCE (and 0x1A), and the record's
    fields or None."""
    if len(data) >= 128 and data[-128:-123] == b"SAUCE":
        rec = data[-128:]
        comments = rec[104]
        end = len(data) - 128 - (5 + 64 * comments if comments else 0)
        fields = {
            "data_type": rec[94], "file_type": rec[95],
            "width": struct.unpack("<H", rec[96:98])[0],
            "lines": struct.unpack("<H", rec[98:100])[0],
            "flags": rec[105], "font": rec[106:128].split(b"\0")[0].decode("latin-1").strip(),
        }
        content = data[:max(end, 0)]
    else:
        content, fields = data, None
    cut = content.find(b"\x1a")
    return (content if cut < 0 else content[:cut]), fields


def first_difference(a, b):
    """(x, y) of the first differing pixel of two same-sized images, or None."""
    for y, (ra, rb) in enumerate(zip(a, b)):
        if ra != rb:
            for x in range(0, len(ra), 3):
                if ra[x:x + 3] != rb[x:x + 3]:
                    return x // 3, y
    return None


def set_sauce(data, offset, value):
    """data with SAUCE byte offset (from the record's start) replaced by the bytes value."""
    out = bytearray(data)
    at = len(out) - 128 + offset
    out[at:at + len(value)] = value
    return bytes(out)


def strip_sgr(data, kind):
    """data without the SGR fields 38;kind;... and 48;kind;... (the rest of each SGR kept)."""
    levels = r"\d*" if kind == 5 else r"\d*;\d*;\d*"
    field = re.compile((r"(^|;)[34]8;%d;" % kind + levels).encode())

    def without(m):
        rest = field.sub(b"", m.group(1)).lstrip(b";")
        # Nothing left: a no-op sequence, so no reset appears where none was.
        return b"\x1b[" + rest + b"m" if rest else b""
    return re.sub(rb"\x1b\[([0-9;]*)m", without, data)


# What a file holds that the reference reads otherwise than quire-convert, tried in turn once the
# pictures differ: (cause, test of the file's content and SAUCE fields, the file with that cause
# taken out). The bench draws the file without it both ways again: the cause is confirmed when the
# pictures are then the same.
KNOWN = [
    ("SAUCE font the reference draws with another (IBM EGA, IBM EGA43, Amiga Topaz 1)",
     lambda content, fields: fields is not None and re.fullmatch(
         r"(IBM EGA|IBM EGA43|Amiga Topaz 1)( \d+)?", fields["font"]) is not None,
     lambda data: set_sauce(data, 106, b"IBM VGA".ljust(22, b"\0"))),
    ("SAUCE's aspect-ratio flag: the reference stretches rows to a CRT's shape",
     lambda content, fields: fields is not None and fields["flags"] & 0x18 == 0x08,
     lambda data: set_sauce(data, 105, bytes([data[-128 + 105] & ~0x18 & 0xFF]))),
    ("xterm 256-colour SGR 38;5;n / 48;5;n: the reference reads n as a code of its own",
     lambda content, fields: re.search(rb"\x1b\[[0-9;]*[34]8;5;", content) is not None,
     lambda data: strip_sgr(data, 5)),
    ("24-bit SGR 38;2 / 48;2: the reference reads the levels as codes of their own",
     lambda content, fields: re.search(rb"\x1b\[[0-9;]*[34]8;2;", content) is not None,
     lambda data: strip_sgr(data, 2)),
    ("cursor position 0 (ESC[0;0H): the reference moves off the picture",
     lambda content, fields: re.search(rb"\x1b\[(0*;\d*|\d*;0+|0+)[Hf]", content) is not None,
     lambda data: re.sub(rb"\x1b\[(\d*);?(\d*)([Hf])",
                         lambda m: b"\x1b[%d;%d%s" % (max(int(m.group(1) or 1), 1),
                                                       max(int(m.group(2) or 1), 1), m.group(3)),
                         data)),
    ("an empty SGR field (ESC[m, ESC[;1m): the reference skips it where terminals read 0",
     lambda content, fields: re.search(rb"\x1b\[(;[0-9;]*|[0-9;]*;)?m", content) is not None,
     lambda data: re.sub(rb"\x1b\[([0-9;]*)m", lambda m: b"\x1b[" + b";".join(
         f or b"0" for f in m.group(1).split(b";")) + b"m", data)),
]


def draw_both(path, quire, ansilove, tmp, tag):
    """(reference image, our image) of a file, or None for a side that draws nothing."""
    ref_png, our_png = os.path.join(tmp, tag + "-ref.png"), os.path.join(tmp, tag + "-our.png")
    r = subprocess.run([ansilove, "-S", "-q", "-o", ref_png, path], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    q = subprocess.run([quire, "--to", "png", "-o", our_png, path], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    try:
        ref = read_png(ref_png) if r.returncode == 0 and os.path.exists(ref_png) else None
        ours = read_png(our_png) if q.returncode == 0 and os.path.exists(our_png) else None
        return ref, ours
    finally:
        for p in (ref_png, our_png):
            if os.path.exists(p):
                os.remove(p)


def cause(path, ref, ours, redraw):
    """(the difference named, whether taking it out of the file makes the pictures the same);
    None when they are the same. redraw(bytes) draws changed file bytes both ways."""
    (rw, rh, rrows), (qw, qh, qrows) = ref, ours
    if (rw, rh) == (qw, qh) and rrows == qrows:
        return None
    with open(path, "rb") as f:
        data = f.read()
    content, fields = sauce(data)
    # Every cause the file holds is named and taken out together.
    found = [(why, take_out) for why, test, take_out in KNOWN if test(content, fields)]
    if found:
        for _, take_out in found:
            data = take_out(data)
        ref2, ours2 = redraw(data)
        return "; ".join(why for why, _ in found), ref2 is not None and ref2 == ours2
    if rw != qw:
        return "width differs (unexplained)", False
    if rh != qh:
        return "height differs (unexplained)", False
    return "pixels differ (unexplained)", False


def convert(job):
    path, quire, ansilove, tmp, i = job
    ref, ours = draw_both(path, quire, ansilove, tmp, str(i))
    if ref is None:
        return path, ("the reference draws nothing", False), None
    if ours is None:
        return path, ("quire-convert draws nothing", False), None

    def redraw(data):
        changed = os.path.join(tmp, "%d-without%s" % (i, os.path.splitext(path)[1]))
        with open(changed, "wb") as f:
            f.write(data)
        try:
            return draw_both(changed, quire, ansilove, tmp, "%d-without" % i)
        finally:
            os.remove(changed)

    why = cause(path, ref, ours, redraw)
    where = None
    if why and ref[:2] == ours[:2]:
        where = first_difference(ref[2], ours[2])
    return path, why, where


def main():
    args = sys.argv[1:]
    verbose = False
    jobs = take_option(args, "-j", 2, int)
    ansilove = take_option(args, "--ansilove", "ansilove")
    if "-v" in args:
        args.remove("-v")
        verbose = True
    if len(args) != 2:
        sys.exit(__doc__)
    quire, root = args
    files = art_files(root)
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            work = [(f, quire, ansilove, tmp, i) for i, f in enumerate(files)]
            results = list(pool.map(convert, work))
    same = sum(1 for _, why, _ in results if why is None)
    total = len(results)
    print("%d of %d pieces pixel-identical to the reference (%.1f %%)" %
          (same, total, 100.0 * same / max(total, 1)))
    counts = {}
    for _, why, _ in results:
        if why:
            n, confirmed = counts.get(why[0], (0, 0))
            counts[why[0]] = (n + 1, confirmed + why[1])
    if counts:
        print("\n| cause | pieces | identical once it is taken out |\n|---|---|---|")
        for name, (n, confirmed) in sorted(counts.items(), key=lambda kv: (-kv[1][0], kv[0])):
            print("| %s | %d | %d |" % (name, n, confirmed))
    if verbose:
        print()
        for path, why, where in sorted(results, key=lambda r: (r[1] or ("", False), r[0])):
            if why:
                print("%s\t%s%s\t%s" % (os.path.relpath(path, root), why[0],
                                        "" if why[1] else " (not confirmed)", where))


if __name__ == "__main__":
    main()
