#!/usr/bin/env python3
"""Makes the browser build's copy of the build's assets: the page downloads all of it before the game
starts, so the sound clips become 22.05 kHz mono and the font keeps only the characters the game
can show (those of the assets and of the sources, plus printable ASCII).

usage: pack_assets.py ASSETS OUT FONT SOURCE_DIR... --stamp FILE
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import wave

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop  # the standard library's resampler; enough for synthesised clips

RATE = 22050
FONT = os.path.join("Fonts", "wqy-microhei.ttc")
TEXT_SUFFIXES = (".json", ".cpp", ".h")


def shrink_wav(src, dst):
    with wave.open(src, "rb") as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        frames = w.readframes(w.getnframes())
    if width != 2:
        raise SystemExit(f"pack_assets: {src}: {8 * width}-bit samples (the game reads 16-bit)")
    if channels == 2:
        frames = audioop.tomono(frames, 2, 0.5, 0.5)
    if rate > RATE:
        frames, _ = audioop.ratecv(frames, 2, 1, rate, RATE, None)
        rate = RATE
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def tree_hash(folder):
    h = hashlib.sha256()
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            h.update(os.path.relpath(path, folder).encode() + b"\0")
            with open(path, "rb") as f:
                h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()


def characters(folders):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if name.endswith(TEXT_SUFFIXES):
                    with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                        chars.update(c for c in f.read() if ord(c) >= 0x80 and c.isprintable())
    return chars


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("assets")
    ap.add_argument("out")
    ap.add_argument("font")
    ap.add_argument("sources", nargs="*")
    ap.add_argument("--stamp", required=True)
    a = ap.parse_args()

    tmp = a.out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    shutil.copytree(a.assets, tmp, ignore=shutil.ignore_patterns("*.wav", "*.ttc", "*.ttf"))
    for root, _, files in os.walk(a.assets):
        for name in files:
            if name.endswith(".wav"):
                src = os.path.join(root, name)
                dst = os.path.join(tmp, os.path.relpath(src, a.assets))
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                shrink_wav(src, dst)

    chars = characters([a.assets] + a.sources)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("".join(sorted(chars)))
        text_file = f.name
    font_out = os.path.join(tmp, FONT)
    os.makedirs(os.path.dirname(font_out), exist_ok=True)
    try:
        # FreeType reads the single face by its contents, so the file keeps the name the game loads.
        subprocess.run(["pyftsubset", a.font, "--font-number=0", f"--text-file={text_file}",
                        f"--output-file={font_out}", "--layout-features=*", "--notdef-outline",
                        "--drop-tables+=FFTM"],
                       check=True)
    finally:
        os.unlink(text_file)

    # The stamp names what was packed; left alone when nothing changed, so the page is not linked again.
    summary = f"{tree_hash(tmp)} {len(chars)} characters\n"
    old = open(a.stamp).read() if os.path.exists(a.stamp) else ""
    if old == summary and os.path.isdir(a.out):
        shutil.rmtree(tmp)
        return 0
    shutil.rmtree(a.out, ignore_errors=True)
    os.rename(tmp, a.out)
    with open(a.stamp, "w") as f:
        f.write(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
