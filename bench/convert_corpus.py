#!/usr/bin/env python3
"""quire-convert against ansilove on a directory of art, run from outside and interleaved.

Each round converts every file three ways, one after the other: ansilove started once per file
(to PNG), quire-convert to PNG and quire-convert to UTF-8 (one process for all files). The
rounds' medians are compared. Peak memory is the largest resident set of quire-convert's
processes (GNU time's figure includes the worker processes), set against the largest image's
pixel count.

usage: bench/convert_corpus.py QUIRE_CONVERT ART_DIR [ROUNDS] [-j N]
Art files are those files.tsv in ART_DIR marks as "art" when it has one, else every file.
"""
import os, re, shutil, statistics, struct, subprocess, sys, tempfile, time


def art_files(root):
    tsv = os.path.join(root, "files.tsv")
    if os.path.exists(tsv):
        with open(tsv, encoding="utf-8", errors="replace") as f:
            rows = [line.rstrip("\n").split("\t") for line in f][1:]
        return [os.path.join(root, r[0]) for r in rows if len(r) > 1 and r[1] == "art"]
    return sorted(os.path.join(d, n) for d, _, ns in os.walk(root) for n in ns)


def take_option(args, flag, default, kind=str):
    """Removes flag and the value after it from args: the value as kind, else default."""
    if flag not in args:
        return default
    i = args.index(flag)
    value = kind(args[i + 1])
    del args[i:i + 2]
    return value


def children_cpu():
    t = os.times()
    return t.children_user + t.children_system


def timed(run):
    """Wall-clock and CPU seconds (user + system of every process run) of run()."""
    start, cpu = time.monotonic(), children_cpu()
    run()
    return time.monotonic() - start, children_cpu() - cpu


def quiet(cmd):
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def peak_kib(cmd):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])


def png_pixels(path):
    with open(path, "rb") as f:
        head = f.read(24)
    w, h = struct.unpack(">II", head[16:24])
    return w * h


def main():
    args = sys.argv[1:]
    j = take_option(args, "-j", None)
    jobs = ["-j", j] if j is not None else []
    convert, root = args[0], args[1]
    rounds = int(args[2]) if len(args) > 2 else 3
    files = art_files(root)
    out = tempfile.mkdtemp(prefix="convert-bench-")
    results = {"ansilove png": [], "quire-convert png": [], "quire-convert utf8": []}
    try:
        for r in range(rounds):
            for d in ("a", "p", "u"):
                shutil.rmtree(os.path.join(out, d), ignore_errors=True)
                os.makedirs(os.path.join(out, d))

            def ansilove():
                for i, f in enumerate(files):
                    quiet(["ansilove", "-o", os.path.join(out, "a", "%d.png" % i), f])

            results["ansilove png"].append(timed(ansilove))
            results["quire-convert png"].append(timed(lambda: quiet(
                [convert, "--to", "png", "-o", os.path.join(out, "p")] + jobs + files)))
            results["quire-convert utf8"].append(timed(lambda: quiet(
                [convert, "--to", "utf8", "-o", os.path.join(out, "u")] + jobs + files)))
        base = [statistics.median(t[k] for t in results["ansilove png"]) for k in (0, 1)]
        print("%d files, %d rounds, medians (wall clock; CPU time of all processes):" %
              (len(files), rounds))
        for name, times in results.items():
            wall = statistics.median(t[0] for t in times)
            cpu = statistics.median(t[1] for t in times)
            print("  %-20s %8.2f s (%6.1fx ansilove)   cpu %8.2f s (%6.1fx ansilove)" %
                  (name, wall, base[0] / wall, cpu, base[1] / cpu))
        pngs = [os.path.join(out, "p", n) for n in os.listdir(os.path.join(out, "p"))]
        largest = max(pngs, key=png_pixels)
        pixels = png_pixels(largest)
        peak = peak_kib([convert, "--to", "png", "-o", os.path.join(out, "p")] + jobs + files)
        print("  largest image %d pixels; peak resident set %d KiB = %.2f x its pixels" %
              (pixels, peak, peak * 1024 / pixels))
        print("  written: %d PNG of %d files, ansilove %d" %
              (len(pngs), len(files), len(os.listdir(os.path.join(out, "a")))))
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
