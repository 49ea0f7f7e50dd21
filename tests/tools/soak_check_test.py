#!/usr/bin/env python3
"""The soak's checker on small made-up traces: each fault it is there to catch is caught, at its frame,
and a clean run, the start-up raises of a fight and a long pause pass."""
import json
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "automation",
                     "soak_check.py")


def line(frame, scene="EndlessModeScene", time_scale=1.0, paused=False, running=(), rss=200000, logs=()):
    return {"frame": frame, "realTime": frame / 120, "timeScale": time_scale, "scene": scene,
            "rssKiB": rss, "logs": [{"level": lv, "text": t} for lv, t in logs], "events": [],
            "timeSources": {"paused": paused, "running": [{"name": n, "value": v} for n, v in running]}}


def clean(n=400):
    return [line(30 * i) for i in range(1, n + 1)]


def run(trace, stderr=""):
    with tempfile.TemporaryDirectory() as d:
        t, e = os.path.join(d, "t.jsonl"), os.path.join(d, "e.txt")
        with open(t, "w", encoding="utf-8") as f:
            for l in trace:
                f.write(json.dumps(l, ensure_ascii=False) + "\n")
        with open(e, "w", encoding="utf-8") as f:
            f.write(stderr)
        p = subprocess.run([sys.executable, "-B", CHECK, t, e], capture_output=True, text=True)
        return p.returncode, p.stdout


def main():
    failures = []

    def case(name, trace, want_code, want_text=None, stderr=""):
        code, out = run(trace, stderr)
        if code != want_code or (want_text and want_text not in out):
            failures.append(f"{name}: exit {code}, wanted {want_code} and {want_text!r}:\n{out}")

    unheard = "Can not trigger event: 更新武器图标because it does not exist."
    case("clean", clean(), 0)
    started = clean()
    started[0]["logs"] = [{"level": "error", "text": unheard}]  # a fight's first frames
    case("start-up raises", started, 0)
    late = clean()
    late[100]["logs"] = [{"level": "error", "text": unheard}]
    case("an unheard event later", late, 1, "by frame 3030: error logged: " + unheard)
    case("sanitizer", clean(), 1, "sanitizer report",
         stderr="==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n")
    case("ubsan", clean(), 1, "sanitizer report", stderr="Foo.cpp:3:7: runtime error: signed integer overflow\n")
    leak = clean()
    for i, l in enumerate(leak):
        l["rssKiB"] = 200000 + 150 * i  # 60 MiB over the run
    case("growing memory", leak, 1, "memory keeps growing")
    spiky = clean()
    for l in spiky[::40]:
        l["rssKiB"] = 400000  # scene loads come and go
    case("memory spikes", spiky, 0)
    stuck = clean()
    for l in stuck[200:]:
        l.update(timeScale=0.25, timeSources={"paused": False, "running": [{"name": "perfectCounter", "value": 0.25}]})
    case("stuck slow motion", stuck, 1, "at frame 6030: the time scale has been 0.25")
    paused = clean()
    for l in paused[200:]:
        l.update(timeScale=0.0, timeSources={"paused": True, "running": []})
    case("a long pause", paused, 0)
    short = clean()
    for l in short[200:205]:
        l["timeScale"] = 0.1  # a hit-stop and a slow motion, 0.15 s
    case("short slow motions", short, 0)

    for f in failures:
        print(f)
    print(f"soak_check_test: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
