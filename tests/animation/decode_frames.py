#!/usr/bin/python3
"""Decodes animations with Pillow, a reader that is none of ours, for the converter's tests.

usage: decode_frames.py REFERENCE.png ANIMATION...
Prints one line an animation: its format, frame count, total duration in milliseconds, whether
its last frame equals REFERENCE pixel for pixel, its loop count and its shortest frame's
duration in milliseconds. Exit 3 when Pillow is
missing, so that the test can skip.
"""
import struct
import sys

try:
    from PIL import Image, ImageSequence
except ImportError:
    sys.exit(3)


def webp_durations(path):
    # Pillow leaves the last frame's duration out of a WebP's; the ANMF chunks hold them all.
    data = open(path, "rb").read()
    at, durations = 12, []
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if kind == b"ANMF":
            durations.append(int.from_bytes(data[at + 8 + 12:at + 8 + 15], "little"))
        at += 8 + size + (size & 1)
    return durations


def main():
    reference = Image.open(sys.argv[1]).convert("RGB")
    for path in sys.argv[2:]:
        image = Image.open(path)
        durations, last = [], None
        for frame in ImageSequence.Iterator(image):
            durations.append(frame.info.get("duration", 0))
            last = frame.convert("RGB")
        if image.format == "WEBP" and len(durations) > 1:
            durations = webp_durations(path)  # a single frame is a still WebP, without ANMF
        same = last.size == reference.size and last.tobytes() == reference.tobytes()
        print(image.format, len(durations), round(sum(durations)), "same" if same else "different",
              image.info.get("loop", "none"), round(min(durations)))


main()
