#!/usr/bin/env python3
"""quire-convert's HTML pages in headless Chromium against its PNG images, pixel for pixel.

For each file: --to png and --to html, a Chromium screenshot of the page at the image's size
(device scale 1, no scroll bars), and the share of pixels equal to the image. Prints a table and
the overall figure. Images taller than --max-height are compared over their top part only (a
browser's screenshot has a size limit), and the table says so.

usage: bench/html_vs_png.py QUIRE_CONVERT FILE... [--chromium PATH] [--max-height N]
"""
import os, shutil, subprocess, sys, tempfile

from fidelity_corpus import read_png


def equal_pixels(a, b, width, height):
    same = 0
    for y in range(height):
        ra, rb = a[y], b[y]
        if ra == rb:
            same += width
        else:
            same += sum(ra[3 * x:3 * x + 3] == rb[3 * x:3 * x + 3] for x in range(width))
    return same


def main(argv):
    args, chromium, max_height = [], shutil.which("chromium") or "chromium", 8000
    i = 1
    while i < len(argv):
        if argv[i] == "--chromium":
            chromium, i = argv[i + 1], i + 2
        elif argv[i] == "--max-height":
            max_height, i = int(argv[i + 1]), i + 2
        else:
            args.append(argv[i])
            i += 1
    if len(args) < 2:
        sys.exit(__doc__)
    convert, files = args[0], args[1:]
    total_same = total = 0
    print("%-28s %11s %10s %9s" % ("file", "image", "differ", "equal"))
    with tempfile.TemporaryDirectory() as tmp:
        for n, path in enumerate(files):
            png, html, shot = (os.path.join(tmp, "%d.%s" % (n, e)) for e in ("png", "html", "shot.png"))
            for to, out in (("png", png), ("html", html)):
                subprocess.run([convert, "--to", to, "-o", out, path], check=True)
            width, height, rows = read_png(png)
            shown = min(height, max_height)
            # Headless Chromium draws small windows only in part: the picture sits at the top
            # left of a window of at least 800 x 600.
            window_w, window_h = max(width, 800), max(shown, 600)
            subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                            "--hide-scrollbars", "--force-device-scale-factor=1", "--no-first-run",
                            "--user-data-dir=" + os.path.join(tmp, "profile"),
                            "--window-size=%d,%d" % (window_w, window_h), "--screenshot=" + shot,
                            "file://" + html], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            sw, sh, srows = read_png(shot)
            srows = [row[:3 * width] for row in srows[:shown]]
            if (sw, sh) != (window_w, window_h):
                print("%-28s screenshot %dx%d for a window of %dx%d" % (
                    os.path.basename(path)[:28], sw, sh, window_w, window_h))
                total += width * shown
                continue
            same = equal_pixels(rows, srows, width, shown)
            total_same += same
            total += width * shown
            print("%-28s %11s %10d %8.3f%%%s" % (
                os.path.basename(path)[:28], "%dx%d" % (width, height), width * shown - same,
                100.0 * same / (width * shown), "" if shown == height else " (top %d rows)" % shown))
    print("all: %d of %d pixels equal, %.3f%%" % (total_same, total, 100.0 * total_same / max(total, 1)))


if __name__ == "__main__":
    main(sys.argv)
