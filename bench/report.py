#!/usr/bin/env python3
"""Prints the game's figures beside their floors: the medians of Google Benchmark's JSON output.

    bench/report.py GAME.json FLOORS.json
"""
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}


def load(paths):
    runs = {}
    for path in paths:
        with open(path) as f:
            doc = json.load(f)
        for b in doc.get("benchmarks", []):
            name = b.get("run_name", b["name"])
            if b.get("error_occurred"):
                runs[name] = {"error": b.get("error_message", "failed")}
                continue
            # With repetitions only the median counts; a single run stands for itself.
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            if b.get("run_type") == "iteration" and name in runs and "ms" in runs[name]:
                continue
            unit = TO_MS[b.get("time_unit", "ns")]
            entry = {"ms": b["real_time"] * unit, "cpuMs": b["cpu_time"] * unit}
            for key, value in b.items():
                if isinstance(value, (int, float)) and key not in ("real_time", "cpu_time", "iterations"):
                    entry[key] = value
            runs[name] = entry
    return runs


def find(runs, prefix):
    for name, entry in runs.items():
        if name == prefix or name.startswith(prefix + "/"):
            return entry
    return None


def figure(entry, key="ms"):
    if entry is None:
        return None, "not run"
    if "error" in entry:
        return None, "skipped: " + entry["error"]
    return entry.get(key), None


def fmt(value, unit):
    if value is None:
        return "—"
    if unit == "ms" and value < 1:
        return f"{value * 1000:.1f} µs"
    return f"{value:.2f} {unit}" if unit != "MiB" else f"{value:.0f} MiB"


def main():
    runs = load(sys.argv[1:])
    rows = []
    notes = []

    # Work on one thread (simulation, physics, the software renderer) is also judged by its CPU time,
    # which a machine shared with other work inflates far less than the time on the clock.
    def row(what, measured_name, floors, goal_ratio=None, goal_text="", key="ms", unit="ms", limit=None,
            cpu=False):
        if cpu:
            real, _ = figure(find(runs, measured_name), "ms")
            key = "cpuMs"
        value, why = figure(find(runs, measured_name), key)
        if why:
            notes.append(f"{what}: {why}")
        floor_texts, ratios = [], []
        for label, floor_name in floors:
            fv, fwhy = figure(find(runs, floor_name), key)
            if fwhy:
                notes.append(f"{what}, floor {label}: {fwhy}")
            floor_texts.append(f"{label} {fmt(fv, unit)}")
            ratios.append(f"{value / fv:.2f}×" if value is not None and fv else "—")
        verdict = "—"
        if value is not None:
            if goal_ratio is not None and floors:
                fv, _ = figure(find(runs, floors[-1][1]), key)
                if fv:
                    verdict = "met" if value <= goal_ratio * fv else "not met"
            elif limit is not None:
                verdict = "met" if value <= limit else "not met"
        measured = fmt(value, unit)
        if cpu and value is not None:
            measured = f"{measured} CPU ({fmt(real, unit)} on the clock)"
            floor_texts = [t + " CPU" if not t.endswith("—") else t for t in floor_texts]
        rows.append((what, measured, "; ".join(floor_texts) or "—", " / ".join(ratios) or "—", goal_text, verdict))

    row("endless frame in the window, 1280×720 (walking, jumping)", "BM_WindowEndlessFrame/1280/720",
        [("SDL GL clear+present", "BM_FloorGlClearPresent/1280/720"),
         ("500 quads + a full-screen light map", "BM_FloorGlQuadsLight/1280/720")],
        1.2, "≤ 1.2× the quads+light floor")
    row("same at 1920×1080", "BM_WindowEndlessFrame/1920/1080",
        [("SDL GL clear+present", "BM_FloorGlClearPresent/1920/1080"),
         ("light floor", "BM_FloorGlQuadsLight/1920/1080")],
        1.2, "≤ 1.2×")
    row("simulation of an endless frame (headless, no drawing)", "BM_SceneSimulation/Endless", [],
        goal_text="≤ 0.05 ms with one minion", limit=0.05, cpu=True)
    row("simulation of a tutorial frame", "BM_SceneSimulation/Tutorial", [], goal_text="—", cpu=True)
    row("simulation of a main-menu frame", "BM_SceneSimulation/MainMenu", [], goal_text="—", cpu=True)
    row("64 fighters' simulation (real minions with their bars)", "BM_Fighters/64", [],
        goal_text="≤ 1 ms, linear in the count", limit=1.0, cpu=True)
    row("physics step, 64 fighters + 256 sensors", "BM_PhysicsStep",
        [("raw Box2D, same layout, no sensors", "BM_FloorBox2D")], 1.4, "≤ 1.4×", cpu=True)
    row("software renderer frame (headless screenshots), 720p endless", "BM_SoftwareEndlessFrame",
        [("SDL software quads+light", "BM_FloorSoftwareQuadsLight/1280/720")], 1.2, "≤ 1.2×", cpu=True)
    row("start to the first main-menu frame in the window", "BM_StartUp",
        [("SDL window + GL renderer + one present", "BM_FloorStartUp")], 1.3, "≤ 1.3×")
    row("peak memory in the window, 1080p", "BM_PeakMemory", [("bare GL window", "BM_FloorPeakMemory")],
        1.3, "≤ 1.3×", key="peakMiB", unit="MiB")

    # Loading a script or recording must stay linear: a long one loads at the rate of a short one.
    rate_10k, why_short = figure(find(runs, "BM_LoadInputScript/10000"), "eventsPerSecond")
    rate_500k, why_long = figure(find(runs, "BM_LoadInputScript/500000"), "eventsPerSecond")
    for what, why in (("input script of 10 k events", why_short), ("input script of 500 k events", why_long)):
        if why:
            notes.append(f"{what}: {why}")
    rate = lambda v: "—" if v is None else f"{v / 1000:.0f} k events/s"
    rows.append(("input script or recording loaded, 10 k events", rate(rate_10k), "—", "—", "—", "—"))
    verdict = "—"
    if rate_10k and rate_500k:
        verdict = "met" if rate_500k >= 0.5 * rate_10k else "not met"
    ratio = f"{rate_500k / rate_10k:.2f}×" if rate_10k and rate_500k else "—"
    rows.append(("same, 500 k events", rate(rate_500k), "10 k events " + rate(rate_10k), ratio,
                 "≥ 0.5× the 10 k rate (linear)", verdict))

    print("| what | measured | floor (same session) | ratio | goal | |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")

    # Linear in the count: what each further minion costs, between successive counts.
    counts = []
    for n in (1, 2, 4, 8, 16, 32, 64):
        v, _ = figure(find(runs, f"BM_Fighters/{n}"), "cpuMs")
        if v is not None:
            counts.append((n, v))
    if counts:
        print()
        print("fighters (CPU): " + ", ".join(f"{n}: {fmt(v, 'ms')}" for n, v in counts))
        steps = [f"{a}→{b}: {fmt((vb - va) / (b - a), 'ms')}" for (a, va), (b, vb) in zip(counts, counts[1:])]
        if steps:
            print("each further minion costs: " + ", ".join(steps))
    if notes:
        print()
        for n in notes:
            print("note: " + n)


if __name__ == "__main__":
    main()
