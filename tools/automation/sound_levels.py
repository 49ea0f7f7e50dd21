#!/usr/bin/env python3
"""Prints the levels of a mixed sound: how many samples sit at full scale (and in how many seconds),
the peak, and the loudest 0.1 s and 0.4 s windows (RMS and peak, in dBFS).

  sound_levels.py FILE [--raw] [--rate HZ] [--channels N] [--skip SECONDS] [--seconds SECONDS]

FILE is a 16-bit PCM WAV file (what `shaqi --headless --audio-out` writes), or with --raw the bare
samples SDL's disk audio driver writes (SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE; signed 16-bit
little-endian, 44.1 kHz stereo unless --rate and --channels say otherwise). --skip leaves out the
start (a menu, a scene change), --seconds keeps only that much after it.
"""
import argparse
import array
import math
import struct
import sys

FULL = 32767


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, rate, channels, bits, pcm = 12, 0, 0, 0, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            _, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
        elif tag == b"data":
            pcm = body
        pos += 8 + size + (size & 1)
    if pcm is None or bits != 16:
        raise ValueError(f"{path}: not 16-bit PCM")
    return pcm, rate, channels


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def levels(samples, rate, channels):
    frames = len(samples) // channels
    clipped = 0
    clipped_seconds = set()
    peak = 0
    for i, s in enumerate(samples):
        a = -s if s < 0 else s
        if a > peak:
            peak = a
        if a >= FULL:
            clipped += 1
            clipped_seconds.add(i // channels // rate)
    # Per-frame power and peak (the louder channel), then sliding windows in 10 ms hops.
    power = [0.0] * frames
    top = [0] * frames
    for f in range(frames):
        p, t = 0, 0
        for c in range(channels):
            s = samples[f * channels + c]
            p += s * s
            t = max(t, abs(s))
        power[f] = p / channels
        top[f] = t
    hop = max(1, rate // 100)
    prefix = [0.0]
    for p in power:
        prefix.append(prefix[-1] + p)
    windows = {}
    for seconds in (0.1, 0.4):
        n = int(seconds * rate)
        best, best_at = 0.0, 0
        for start in range(0, max(1, frames - n + 1), hop):
            e = prefix[min(frames, start + n)] - prefix[start]
            if e > best:
                best, best_at = e, start
        window_peak = max(top[best_at:best_at + n], default=0)
        windows[seconds] = (math.sqrt(best / n) / FULL if n else 0, window_peak / FULL, best_at / rate)
    return {
        "seconds": frames / rate,
        "clipped": clipped,
        "clippedSeconds": len(clipped_seconds),
        "peak": peak / FULL,
        "windows": windows,
    }


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("file")
    p.add_argument("--raw", action="store_true", help="bare samples from SDL's disk driver")
    p.add_argument("--rate", type=int, default=44100)
    p.add_argument("--channels", type=int, default=2)
    p.add_argument("--skip", type=float, default=0.0)
    p.add_argument("--seconds", type=float, default=0.0)
    a = p.parse_args()
    try:
        if a.raw:
            with open(a.file, "rb") as f:
                pcm, rate, channels = f.read(), a.rate, a.channels
        else:
            pcm, rate, channels = read_wav(a.file)
    except (OSError, ValueError, struct.error) as e:
        print(f"sound_levels: {e}", file=sys.stderr)
        return 2
    samples = array.array("h")
    samples.frombytes(pcm[:len(pcm) // (2 * channels) * 2 * channels])
    if sys.byteorder != "little":
        samples.byteswap()
    first = int(a.skip * rate) * channels
    last = first + int(a.seconds * rate) * channels if a.seconds > 0 else len(samples)
    samples = samples[first:last]
    r = levels(samples, rate, channels)
    print(f"{a.file}: {r['seconds']:.1f} s, {r['clipped']} samples at full scale in {r['clippedSeconds']} "
          f"seconds, peak {db(r['peak']):.1f} dBFS")
    for seconds, (rms, peak, at) in r["windows"].items():
        print(f"  loudest {seconds:.1f} s window (at {at:.2f} s): RMS {db(rms):.1f} dBFS, peak {db(peak):.1f} dBFS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
