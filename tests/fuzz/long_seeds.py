#!/usr/bin/env python3
"""Writes the fuzzers' long seeds, too big to keep in the repository: a long recording for the
input-script reader (a reader that rescans what it has read takes minutes on it, and the fuzzer's
timeout catches that), and a wide template for the asset loader.

    long_seeds.py OUTDIR     writes OUTDIR/input_script/long_recording.json and
                             OUTDIR/asset_loader/wide_template.json
"""
import json
import os
import sys

# Half an hour of play at five presses a second, nine times what the fuzzers' usual size cap lets in:
# reading it once takes the fuzzing build about 4 s, a reader that rescans what it has read takes a
# minute, past the fuzzer's timeout of 20 s.
EVENTS = 10_000
NODES = 2_000  # a wide template, a tenth of the nodes one may make


def recording():
    kinds = [
        lambda f: {"frame": f, "key": "j", "down": True},
        lambda f: {"frame": f, "key": "j", "down": False},
        lambda f: {"frame": f, "pad": "buttonWest", "down": f % 2 == 0},
        lambda f: {"frame": f, "stick": "leftStick", "x": 0.70710677, "y": -0.25},
        lambda f: {"frame": f, "touch": 1, "phase": "began", "x": 1650.5, "y": 880},
        lambda f: {"frame": f, "touch": 1, "phase": "ended", "on": "LightAttackBtn"},
        lambda f: {"frame": f, "mouse": "move", "x": 412, "y": 300.25},
        lambda f: {"frame": f, "click": "ResumeBtn"},
        lambda f: {"frame": f, "stick": "leftStick", "unplug": True},
    ]
    events = [kinds[i % len(kinds)](i * 3) for i in range(EVENTS)]
    header = {"seed": 7, "dt": 0.008333333767950535, "frames": EVENTS * 3,
              "options": {"bot": True, "botSkill": 0.5, "debug": False, "scene": "EndlessModeScene",
                          "size": "1920x1080", "touch": True}}
    text = json.dumps(header)[:-1] + ',\n "events": [\n'
    text += ",\n".join("  " + json.dumps(e) for e in events)
    return text + "]}\n"


def wide_template():
    children = [{"name": f"Part{i}", "position": [i % 200, i // 200],
                 "components": [{"type": "Sprite", "fields": {"size": [1, 1]}}]} for i in range(NODES - 1)]
    return json.dumps({"name": "Wide", "children": children}) + "\n"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for folder, name, text in (("input_script", "long_recording.json", recording()),
                               ("asset_loader", "wide_template.json", wide_template())):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        path = os.path.join(out, folder, name)
        with open(path + ".new", "w") as f:
            f.write(text)
        os.replace(path + ".new", path)


if __name__ == "__main__":
    main()
