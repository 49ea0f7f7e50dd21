#!/usr/bin/env python3
"""Reads the trace and the error output of one soak run and prints what went wrong, one finding a line
("soak: FINDING by frame N: ..."), then one line of figures ("soak-figures: ..."). Exit 1 when there
is any finding. ("By": the trace has a line every few frames; a replay with --trace-every 1 tells the
very frame.)

  soak_check.py TRACE STDERR [--warmup FRACTION] [--rss-growth-mib MIB] [--stuck-seconds S]

Checks:
- sanitizer reports (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer) in STDERR;
- error lines of the game's log (the trace's "logs" with level "error"), but for events raised in
  a scene's first frames, before its HUD listens;
- memory: after the warm-up (the first FRACTION of the frames traced), the resident memory at the
  end (the median of the last quarter of the samples) may not be more than MIB above the memory
  settled after the warm-up (the median of the first quarter after it);
- time scale: outside a pause it may differ from 1 for at most S seconds of real time at a stretch
  (longer than any hit-stop or slow motion holds it).
"""
import argparse
import json
import re
import statistics
import sys

SANITIZER = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer")


def read_trace(path):
    lines = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text:
                continue
            try:
                lines.append(json.loads(text))
            except json.JSONDecodeError:
                # A run cut short by a crash may leave half a line; what came before still counts.
                print(f"soak: note: {path}:{number}: a broken trace line (the run was cut short?)")
                break
    return lines


def sanitizer_findings(stderr_text):
    found = []
    lines = stderr_text.splitlines()
    for i, line in enumerate(lines):
        if SANITIZER.search(line):
            context = "\n    ".join(lines[i:i + 12])
            found.append(f"sanitizer report:\n    {context}")
            break  # the first report is the one to mend; the rest usually follow from it
    return found


# A fight raises its HUD's events (the weapon icon, the gauges) before the HUD is up and listening:
# in its first frames those raises are the game's way, not a fault.
UNHEARD = re.compile(r"^Can not trigger event: .*because it does not exist\.$")
START_FRAMES = 60


def log_findings(trace):
    found = []
    seen = set()
    scene, scene_start = None, 0
    for line in trace:
        if line.get("scene") != scene:
            scene, scene_start = line.get("scene"), line.get("frame", 0)
        starting = line.get("frame", 0) - scene_start <= START_FRAMES
        for log in line.get("logs") or []:
            if log.get("level") == "error":
                text = log.get("text", "")
                if starting and UNHEARD.match(text):
                    continue
                if text in seen:
                    continue
                seen.add(text)
                found.append(f"by frame {line.get('frame')}: error logged: {text}")
    return found


def memory_findings(trace, warmup, growth_mib):
    """The settled memory (the median of the quarter after the warm-up) against the memory at the end
    (the median of the last quarter): medians, so that the peaks of loading a scene do not count."""
    samples = [(l["frame"], l["rssKiB"]) for l in trace if isinstance(l.get("rssKiB"), int)]
    if len(samples) < 8:
        return [], max((k for _, k in samples), default=None), None
    peak = max(kib for _, kib in samples)
    rest = samples[max(1, int(len(samples) * warmup)):]
    quarter = max(1, len(rest) // 4)
    settled = statistics.median(k for _, k in rest[:quarter])
    end = statistics.median(k for _, k in rest[-quarter:])
    if end > settled + growth_mib * 1024:
        first = next(f for f, k in rest[-quarter:] if k > settled + growth_mib * 1024)
        return [f"by frame {first}: memory keeps growing: {end / 1024:.1f} MiB at the end (median of the "
                f"last {quarter} samples) against {settled / 1024:.1f} MiB after the warm-up, more than "
                f"{growth_mib:g} MiB more"], peak, settled
    return [], peak, settled


def time_scale_findings(trace, stuck_seconds):
    found = []
    start = None  # the line where the time scale left 1 outside a pause
    for line in trace:
        sources = line.get("timeSources") or {}
        slowed = abs(line.get("timeScale", 1) - 1) > 1e-6 and not sources.get("paused", False)
        if not slowed:
            start = None
            continue
        if start is None:
            start = line
        elif line.get("realTime", 0) - start.get("realTime", 0) > stuck_seconds:
            names = ", ".join(f"{s['name']}={s['value']:g}" for s in sources.get("running", [])) or "none"
            found.append(f"at frame {start.get('frame')}: the time scale has been {line.get('timeScale'):g} "
                         f"(not 1, not paused) for over {stuck_seconds:g} s, until frame {line.get('frame')} "
                         f"at least; running sources: {names}")
            break
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("trace")
    ap.add_argument("stderr")
    ap.add_argument("--warmup", type=float, default=0.25)
    ap.add_argument("--rss-growth-mib", type=float, default=32)
    ap.add_argument("--stuck-seconds", type=float, default=5)
    args = ap.parse_args()

    with open(args.stderr, encoding="utf-8", errors="replace") as f:
        stderr_text = f.read()
    try:
        trace = read_trace(args.trace)
    except OSError as e:
        trace = []
        print(f"soak: FINDING: no trace: {e}")
    findings = sanitizer_findings(stderr_text)
    findings += log_findings(trace)
    mem, peak, warm = memory_findings(trace, args.warmup, args.rss_growth_mib)
    findings += mem
    findings += time_scale_findings(trace, args.stuck_seconds)
    for f in findings:
        print(f"soak: FINDING {f}")
    last = trace[-1] if trace else {}
    scenes = sorted({l.get("scene") for l in trace if l.get("scene")})
    print(f"soak-figures: traced={last.get('frame', 0)} peakRssKiB={peak or 0} settledRssKiB={int(warm or 0)} "
          f"scenes={','.join(scenes)}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
