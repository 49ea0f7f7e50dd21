#!/usr/bin/env python3
"""The tuning tables of tools/content/tuning: a broken or incomplete table stops its generator (and so
the build) with one line naming the table and the field, writing nothing; comments are stripped
without touching strings; and a tuned timing carries the clip's poses, sound and push with it.

Each case runs a generator as the build does, on a scratch copy of tools/content with one table
changed."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "content")
sys.path.insert(0, CONTENT)
import tuning  # noqa: E402


def read_table(root, name):
    with open(os.path.join(root, "tuning", name + ".json"), encoding="utf-8") as f:
        return json.loads(tuning.strip_comments(f.read()))


def edit(name, change):
    """A case's change: `change(table)` edits table `name` as plain JSON."""
    def apply(root):
        t = read_table(root, name)
        change(t)
        with open(os.path.join(root, "tuning", name + ".json"), "w", encoding="utf-8") as f:
            json.dump(t, f, indent=1)
    return apply


def edit_text(name, old, new):
    """A case's change: replaces the first `old` in table `name`'s text."""
    def apply(root):
        path = os.path.join(root, "tuning", name + ".json")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        assert old in text, "%s: %r not found" % (name, old)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))
    return apply


def generate(generator, change):
    """Runs `generator` on a scratch copy of tools/content changed by `change`: (exit code, stderr,
    the folder it wrote into, the scratch folder to remove)."""
    tmp = tempfile.mkdtemp()
    root = os.path.join(tmp, "content")
    shutil.copytree(CONTENT, root, ignore=shutil.ignore_patterns("CMakeLists.txt", "__pycache__"))
    change(root)
    out = os.path.join(tmp, "assets")
    os.mkdir(out)
    p = subprocess.run([sys.executable, "-B", os.path.join(root, generator + ".py"), "--out", out],
                       capture_output=True, text=True)
    return p.returncode, p.stderr, out, tmp


def w1_attack(t, name):
    return t["weapons"]["Weapon1"]["attacks"][name]


def delete(d, key):
    del d[key]


# (what is wrong, generator, change, texts the message must hold)
FAULTS = [
    ("a missing field", "player",
     edit("player", lambda t: delete(w1_attack(t, "Light4"), "addedDamage")),
     ["tools/content/tuning/player.json", "weapons.Weapon1.attacks.Light4.addedDamage", "missing"]),
    ("an attack the table lacks", "player",
     edit("player", lambda t: delete(t["weapons"]["Weapon2"]["attacks"], "Heavy4")),
     ["player.json", "weapons.Weapon2.attacks.Heavy4", "missing"]),
    ("a misspelt field", "player",
     edit("player", lambda t: w1_attack(t, "Light1").update(addedDamge=3)),
     ["player.json", "weapons.Weapon1.attacks.Light1.addedDamge", "not a field"]),
    ("a text for a number", "player",
     edit("player", lambda t: t["weapons"]["Weapon2"].update(heavyAttackBasicDamage="32")),
     ["player.json", "weapons.Weapon2.heavyAttackBasicDamage", "not a whole number"]),
    ("a fraction for a whole number", "player",
     edit("player", lambda t: w1_attack(t, "Heavy1").update(shaqiConsumption=15.5)),
     ["player.json", "weapons.Weapon1.attacks.Heavy1.shaqiConsumption", "not a whole number"]),
    ("an attack type the player has not", "player",
     edit("player", lambda t: w1_attack(t, "Light2").update(atkType="Blue")),
     ["player.json", "weapons.Weapon1.attacks.Light2.atkType", "Light, Heavy, Shadow"]),
    ("a hit window past the clip's end", "player",
     edit("player", lambda t: w1_attack(t, "Light3").update(hitWindows=[[0.11, 0.6]])),
     ["player.json", "weapons.Weapon1.attacks.Light3.hitWindows", "clip's end"]),
    ("hit windows out of order", "player",
     edit("player", lambda t: w1_attack(t, "Insert").update(hitWindows=[[0.28, 0.38], [0.1, 0.18]])),
     ["player.json", "weapons.Weapon1.attacks.Insert.hitWindows[1]", "not above 0.38"]),
    ("a hit window the clip is not posed for", "player",
     edit("player", lambda t: w1_attack(t, "Light1").update(hitWindows=[[0.08, 0.12], [0.14, 0.18]])),
     ["player.json", "weapons.Weapon1.attacks.Light1.hitWindows", "posed for 1"]),
    ("a combo point after the clip's end", "player",
     edit("player", lambda t: w1_attack(t, "Light1").update(nextComboTime=0.7)),
     ["player.json", "weapons.Weapon1.attacks.Light1.nextComboTime", "above 0.5"]),
    ("a combo of an attack that does not exist", "player",
     edit("player", lambda t: t["weapons"]["Weapon1"]["combos"].update({"111": ["Heavy1", "Heavy2", "Heavy9"]})),
     ["player.json", "weapons.Weapon1.combos.111", "Heavy9"]),
    ("a combo whose name is not its inputs", "player",
     edit("player", lambda t: t["weapons"]["Weapon2"]["combos"].update({"10": ["Heavy1", "Light2", "Light4"]})),
     ["player.json", "weapons.Weapon2.combos.10", "one 0 (light) or 1 (heavy) per attack"]),
    ("a push without its drag", "player",
     edit("player", lambda t: delete(t["dodges"]["DodgeBack"]["push"], "drag")),
     ["player.json", "dodges.DodgeBack.push.drag", "missing"]),
    ("a field given twice", "player",
     edit_text("player", '"maxHP": 100,', '"maxHP": 100, "maxHP": 120,'),
     ["player.json", "player.maxHP", "given twice"]),
    ("a missing comma", "player",
     edit_text("player", '"runSpeed": 70,', '"runSpeed": 70'),
     ["tools/content/tuning/player.json:", '(after "runSpeed")', "delimiter"]),
    ("a blue attack without its light", "minion",
     edit("minion", lambda t: delete(t["weapon"]["attacks"]["BlueThrust"], "warningLightTime")),
     ["tools/content/tuning/minion.json", "weapon.attacks.BlueThrust.warningLightTime", "missing"]),
    ("a warning light after the blow opens", "minion",
     edit("minion", lambda t: t["weapon"]["attacks"]["RedSweep"].update(warningLightTime=0.7)),
     ["minion.json", "weapon.attacks.RedSweep.warningLightTime", "not before the blow"]),
    ("a warning light on a plain attack", "minion",
     edit("minion", lambda t: t["weapon"]["attacks"]["Jab"].update(warningLightTime=0.1)),
     ["minion.json", "weapon.attacks.Jab.warningLightTime", "only Blue and Red"]),
    ("a minion without its walk speed", "minion",
     edit("minion", lambda t: delete(t["minion"], "walkSpeed")),
     ["minion.json", "minion.walkSpeed", "missing"]),
    ("a minion combo of an attack that does not exist", "minion",
     edit("minion", lambda t: t["weapon"]["combos"][3].append("Lunge")),
     ["minion.json", "weapon.combos[3]", "Lunge"]),
    ("a spawner without its first minion", "levels",
     edit("spawner", lambda t: delete(t["TeachModeScene"], "firstMinionX")),
     ["tools/content/tuning/spawner.json", "TeachModeScene.firstMinionX", "missing"]),
    ("a spawn point behind the arena's wall", "levels",
     edit("spawner", lambda t: t["EndlessModeScene"].update(spawnPointX=140)),
     ["spawner.json", "EndlessModeScene.spawnPointX", "not between -128 and 128"]),
]


def test_faults(failures):
    for what, generator, change, texts in FAULTS:
        code, err, out, tmp = generate(generator, change)
        try:
            problems = []
            if code != 1:
                problems.append("exit code %d, not 1" % code)
            if "Traceback" in err:
                problems.append("a traceback")
            if len(err.strip().splitlines()) != 1:
                problems.append("not one line")
            problems += ["no %r" % t for t in texts if t not in err]
            if os.listdir(out):
                problems.append("it wrote files")
            if problems:
                failures.append("%s: %s; it said:\n%s" % (what, ", ".join(problems), err))
        finally:
            shutil.rmtree(tmp)


def test_comments(failures):
    text = '{\n  "a": "x//y", // a comment\n  "b": "say \\"//\\" twice" // and "another"\n}\n'
    plain = tuning.strip_comments(text)
    try:
        read = json.loads(plain)
    except json.JSONDecodeError as e:
        read = e
    if read != {"a": "x//y", "b": 'say "//" twice'}:
        failures.append("comments: %r read as %r (%s)" % (text, plain, read))
    if [len(l) for l in plain.split("\n")] != [len(l) for l in text.split("\n")]:
        failures.append("comments: stripping moved the text, so error positions would be off")


def clip_doc(out, path):
    with open(os.path.join(out, path + ".json"), encoding="utf-8") as f:
        return json.load(f)


def test_retiming(failures):
    """Light1 of the sword is posed for a blow open from 0.08 to 0.18 s of 0.5; tuned to open at 0.16
    and close at 0.26 in a 0.6 s clip, its wind-up takes twice as long and its recovery 0.34 s instead
    of 0.32. Everything posed in the wind-up comes twice as late, the strike keys are shifted by 0.08,
    and the hit volume, its trail and the end follow the table."""
    code, err, out, tmp = generate("player", edit("player", lambda t: w1_attack(t, "Light1").update(
        length=0.6, hitWindows=[[0.16, 0.26]])))
    try:
        if code != 0:
            failures.append("retiming: the generator failed: " + err)
            return
        rec = clip_doc(out, "Character/Player/Weapon1/Light1")["fields"]
        clip = clip_doc(out, "Character/Clips/Player/W1_Light1")
        # Posed at 0, 0.07 (wind-up), 0.14 (strike), 0.22 and 0.5 (recovery, end).
        want = {
            "key times": ([k["t"] for k in clip["keys"]], [0, 0.14, 0.22, 0.3025, 0.6]),
            "length": (clip["length"], 0.6),
            "sound": (rec["audioInfoList"][0]["audioTriggerTime"], 0.12),
            "push": (rec["shiftTriggerList"][0]["shiftStartTime"], 0.12),
        }
        hit = next(t["active"] for t in clip["tracks"] if t.get("bone", "").endswith("Weapon1/Hit"))
        want["hit volume"] = (hit, [[0, False], [0.16, True], [0.26, False]])
        for what, (got, expected) in want.items():
            if isinstance(expected, list) and expected and isinstance(expected[0], (int, float)):
                ok = len(got) == len(expected) and all(abs(g - e) < 6e-4 for g, e in zip(got, expected))
            else:
                ok = got == expected
            if not ok:
                failures.append("retiming: %s %s, not %s" % (what, got, expected))
    finally:
        shutil.rmtree(tmp)


def main():
    failures = []
    test_faults(failures)
    test_comments(failures)
    test_retiming(failures)
    for f in failures:
        print("FAIL " + f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
