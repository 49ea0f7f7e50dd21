#!/usr/bin/env python3
"""Draws the layers of one moment of sound and their sum as a PNG: a row per layer, each at the volume
and the time it plays at, and a last row with what they add up to, with lines at full scale and at
-3 dBFS. Samples beyond full scale in the sum are drawn red: that is where the output clips.

  waveform.py OUT.png LAYER... [--seconds S] [--width W] [--title TEXT]

A LAYER is FILE.wav[@VOLUME][+OFFSET]: a 16-bit WAV file, its volume (default 1) and when it starts in
seconds (default 0). Stereo files are drawn by their louder channel.
"""
import argparse
import array
import math
import struct
import sys
import zlib

from sound_levels import read_wav

ROW = 140
GAP = 8
BACKGROUND = (24, 24, 28)
AXIS = (70, 70, 80)
FULL_SCALE = (200, 200, 200)
MINUS3 = (200, 150, 60)
LAYER = (110, 170, 230)
SUM = (120, 220, 140)
CLIPPED = (240, 70, 60)

# A 3x5 pixel font for the row labels (upper case; lower case is drawn as upper).
GLYPHS = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "Q": "010101101110011", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111", "0": "111101101101111", "1": "010110010010111",
    "2": "110001010100111", "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100111101111", "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    ".": "000000000000010", "-": "000000111000000", "+": "000010111010000", "@": "010101111100011",
    ":": "000010000010000", " ": "000000000000000", "(": "010100100100010", ")": "010001001001010",
}
LABEL = (230, 230, 230)


def draw_text(put, x, y, words, scale=2):
    for ch in words.upper():
        glyph = GLYPHS.get(ch, GLYPHS[" "])
        for i, bit in enumerate(glyph):
            if bit == "1":
                for dx in range(scale):
                    for dy in range(scale):
                        put(x + (i % 3) * scale + dx, y + (i // 3) * scale + dy, LABEL)
        x += 4 * scale


def parse_layer(text):
    volume, offset = 1.0, 0.0
    if "+" in text:
        text, off = text.rsplit("+", 1)
        offset = float(off)
    if "@" in text:
        text, vol = text.rsplit("@", 1)
        volume = float(vol)
    return text, volume, offset


def load(path, volume):
    pcm, rate, channels = read_wav(path)
    samples = array.array("h")
    samples.frombytes(pcm[:len(pcm) // (2 * channels) * 2 * channels])
    if sys.byteorder != "little":
        samples.byteswap()
    frames = len(samples) // channels
    mono = [0.0] * frames
    for f in range(frames):
        best = 0.0
        for c in range(channels):
            v = samples[f * channels + c] / 32767.0
            if abs(v) > abs(best):
                best = v
        mono[f] = best * volume
    return mono, rate


def png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw.extend(pixels[y * width * 3:(y + 1) * width * 3])

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("out")
    p.add_argument("layers", nargs="+")
    p.add_argument("--seconds", type=float, default=0.0, help="length drawn (default: to the last layer's end)")
    p.add_argument("--width", type=int, default=1200)
    a = p.parse_args()
    layers = []
    rate = None
    for text in a.layers:
        path, volume, offset = parse_layer(text)
        try:
            mono, r = load(path, volume)
        except (OSError, ValueError, struct.error) as e:
            print(f"waveform: {e}", file=sys.stderr)
            return 2
        if rate is not None and r != rate:
            print(f"waveform: {path}: {r} Hz, the others {rate} Hz", file=sys.stderr)
            return 2
        rate = r
        layers.append((path, volume, int(round(offset * r)), mono))
    length = int(a.seconds * rate) if a.seconds > 0 else max(at + len(m) for _, _, at, m in layers)
    total = [0.0] * length
    for _, _, at, mono in layers:
        for i, v in enumerate(mono):
            if at + i < length:
                total[at + i] += v
    rows = [(at, mono, LAYER) for _, _, at, mono in layers] + [(0, total, SUM)]
    names = [f"{path.rsplit('/', 1)[-1].rsplit('.', 1)[0]}  VOLUME {volume:g}  AT {at / rate:g} S"
             for path, volume, at, _ in layers]
    peak = max((abs(v) for v in total), default=0)
    names.append(f"SUM: PEAK {20 * math.log10(peak) if peak > 0 else -99:.1f} DBFS")
    width = a.width
    height = len(rows) * (ROW + GAP) + GAP
    pixels = bytearray(BACKGROUND * (width * height))

    def put(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            i = (y * width + x) * 3
            pixels[i:i + 3] = bytes(colour)

    # Rows are drawn to ±1.25 of full scale so that what goes beyond it shows.
    span = 1.25
    for r, (at, mono, colour) in enumerate(rows):
        top = GAP + r * (ROW + GAP)
        mid = top + ROW // 2

        def y_of(v):
            return int(round(mid - v / span * (ROW / 2)))

        for x in range(width):
            put(x, mid, AXIS)
            if x % 4 < 2:
                for level, c in ((1.0, FULL_SCALE), (10 ** (-3 / 20), MINUS3)):
                    put(x, y_of(level), c)
                    put(x, y_of(-level), c)
        for x in range(width):
            first = x * length // width - at
            last = (x + 1) * length // width - at
            part = mono[max(0, first):max(0, last)] if last > 0 else []
            if not part:
                continue
            lo, hi = min(part), max(part)
            for y in range(y_of(hi), y_of(lo) + 1):
                v = (mid - y) / (ROW / 2) * span
                put(x, y, CLIPPED if abs(v) > 1.0 else colour)
        draw_text(put, 6, top + 4, names[r])
    png(a.out, width, height, pixels)
    print(f"{a.out}: {len(rows) - 1} layers over {length / rate:.2f} s, the sum peaks at "
          f"{20 * math.log10(peak) if peak > 0 else -math.inf:.1f} dBFS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
