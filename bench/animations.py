#!/usr/bin/env python3
"""quire-convert's animations side by side with the still PNG of the same file, run from outside
and interleaved, and the GIF against gifsicle -O3 of the same frames.

Each round converts each file to PNG, GIF, APNG, WebP and asciicast, one after the other; the
rounds' medians are compared. "x real time" is the playback's length (the file's bytes at the
baud rate) over the conversion's wall-clock time. Peak memory is GNU time's largest resident set.

usage: bench/animations.py QUIRE_CONVERT FILE... [--baud N] [--rounds N]
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

from convert_corpus import peak_kib, take_option

FORMATS = ["png", "gif", "apng", "webp", "cast"]


def timed(cmd):
    start = time.monotonic()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def played_bytes(path):
    data = open(path, "rb").read()
    end = data.find(b"\x1a")
    return len(data) if end < 0 else end


def main():
    args = sys.argv[1:]
    baud = take_option(args, "--baud", 14400, int)
    rounds = take_option(args, "--rounds", 5, int)
    convert, files = args[0], args[1:]
    out = tempfile.mkdtemp(prefix="quire-anim-bench-")
    try:
        for path in files:
            name = os.path.basename(path)
            seconds = played_bytes(path) * 10 / baud
            cmds = {f: [convert, "--to", f, "--baud", str(baud), "-o",
                        os.path.join(out, name + "." + f), path] for f in FORMATS}
            times = {f: [] for f in FORMATS}
            for _ in range(rounds):
                for f in FORMATS:
                    times[f].append(timed(cmds[f]))
            print(f"{name}: {os.path.getsize(path)} bytes, {seconds:.1f} s at {baud} baud, "
                  f"median of {rounds} rounds")
            print(f"  {'format':6} {'seconds':>8} {'x real time':>12} {'peak MiB':>9} {'bytes':>10}")
            for f in FORMATS:
                t = statistics.median(times[f])
                size = os.path.getsize(os.path.join(out, name + "." + f))
                factor = f"{seconds / t:12.0f}" if f != "png" else f"{'(still)':>12}"
                print(f"  {f:6} {t:8.3f} {factor} {peak_kib(cmds[f]) / 1024:9.1f} {size:10}")
            gif = os.path.join(out, name + ".gif")
            if shutil.which("gifsicle"):
                optimised = os.path.join(out, name + ".O3.gif")
                t = timed(["gifsicle", "-O3", gif, "-o", optimised])
                ratio = os.path.getsize(gif) / os.path.getsize(optimised)
                print(f"  gifsicle -O3 of our GIF: {os.path.getsize(optimised)} bytes in {t:.2f} s; "
                      f"ours is {ratio:.2f}x that")
            webp = os.path.getsize(os.path.join(out, name + ".webp"))
            print(f"  WebP / GIF: {webp / os.path.getsize(gif):.2f}")
    finally:
        shutil.rmtree(out)


main()
