#!/usr/bin/env python3
"""tools/playtest: its reading of a made-up trace (kills, death, damage, guard breaks, counters, the
minion's time, chains and tries), the presses it writes from frame data, its medians and comparisons,
its errors on a game that fails or on bad options, and one short real run of every player.

    python3 tests/tools/playtest_test.py [path/to/shaqi]   (without a game, the real run is skipped)"""
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "playtest")
sys.path.insert(0, TOOL)
import moves  # noqa: E402
import report  # noqa: E402
import strategies  # noqa: E402
import traces  # noqa: E402

SHAQI = None
L1, L2, L3, L4, H1, H2, H3 = (f"Character/Player/Weapon1/{n}" for n in
                              ("Light1", "Light2", "Light3", "Light4", "Heavy1", "Heavy2", "Heavy3"))


def line(frame, hp=100.0, state="IdleState", anim="Idle", parrying=False, minion=None, level=0,
         events=(), hits=(), shadowing=False, scene="EndlessModeScene"):
    """One traced frame at 120 Hz; `minion` is (state, x) or None, the player stands at x 0."""
    return {"frame": frame, "realTime": frame / 120, "scene": scene,
            "player": {"hp": hp, "state": state, "anim": anim, "isParrying": parrying, "x": 0.0,
                       "weapon": "Weapon1", "shaqi": {"Weapon1": 100.0}},
            "minions": [{"state": minion[0], "x": minion[1]}] if minion else [],
            "endless": {"level": level}, "events": [{"name": n, "payload": p} for n, p in events],
            "hits": [hit(*h) for h in hits], "shadowing": shadowing}


def hit(attacker, receiver, damage, parried=False):
    return {"attacker": attacker, "receiver": receiver, "damage": damage, "parried": parried, "perfect": False,
            "broke": False}


def feed(lines, **kw):
    fight = traces.Fight(**kw)
    for l in lines:
        fight.feed(l)
    return fight.result()


class FightTrace(unittest.TestCase):
    """One made-up fight: the player stands from frame 2, kills a minion at frame 130, meets one that
    stands idle 100 units away from frame 140, and dies at frame 640."""

    KILL, IDLE_FROM, DEATH = 130, 140, 640

    def trace(self):
        lines = [line(1, hp=0.0, hits=[("Minion", "Player", 50)])]  # before the player is set up
        minion = {}
        for first, last, state in [(2, 49, "MoveState"), (50, 79, "HurtState"), (80, 99, "AttackState"),
                                   (100, 104, "IdleState"), (105, 106, "AttackState"),  # dropped at once
                                   (107, 109, "IdleState"), (110, 129, "AttackState"), (130, 134, "DieState")]:
            minion.update({f: (state, 20.0) for f in range(first, last + 1)})
        minion.update({f: ("IdleState", 100.0) for f in range(self.IDLE_FROM, self.DEATH + 1)})
        guard = {10: [("开始格挡", "A")], 20: [("停止格挡", "A")],  # held: the guard broke
                 25: [("停止格挡", "A")],  # a blow at the ShaQi floor, the guard already down
                 30: [("开始格挡", "A")], 40: [("停止格挡", "A")],  # let go
                 45: [("开始格挡", "B"), ("停止格挡", "B")],  # the minion's own guard
                 60: [("完美格挡", None)], 61: [("完美闪避", None), ("完美闪避", None)], 62: [("敌人失衡", None)]}
        parrying = set(range(10, 38))
        hits = {50: [("Minion", "Player", 12)], 51: [("Minion", "Player", 0, True)], 52: [("Minion", "Player", 5)],
                55: [("Player", "Minion", 10)], 56: [("Player", "Minion", 0, True)]}
        shadow = {70, 71, 72, 80}
        for f in range(2, self.DEATH + 1):
            lines.append(line(f, hp=0.0 if f == self.DEATH else 100.0, parrying=f in parrying, minion=minion.get(f),
                              level=1 if f >= self.IDLE_FROM else 0, events=guard.get(f, ()), hits=hits.get(f, ()),
                              shadowing=f in shadow))
        lines[-1]["events"].append({"name": "玩家死亡", "payload": None})
        # After the death: the blow that follows it and the attract mode's fight are no part of the run.
        lines.append(line(self.DEATH + 1, hp=0.0, hits=[("Minion", "Player", 30)], minion=("DieState", 0.0)))
        lines.append(line(self.DEATH + 2, scene="MainMenuScene"))
        return lines

    def test_figures(self):
        r = feed(self.trace())
        since = lambda f: round((f - 2) / 120, 3)
        counted = self.KILL - 2  # frames with the first minion alive: the long idle stretch is left out
        lost = round((self.DEATH - self.IDLE_FROM + 1) / 120, 3)
        for field, want in [
            ("firstKill", since(self.KILL)), ("kills", [since(self.KILL)]), ("death", since(self.DEATH)),
            ("damageTaken", 17), ("damageIn15s", 17), ("damageBeforeThirdKill", 17), ("thirdKill", None),
            ("breaksTaken", 1), ("breaksDealt", 1), ("perfectParries", 1), ("perfectDodges", 2), ("counters", 2),
            ("level", 1), ("hitsLanded", 1), ("hitsParried", 1), ("minionAttacks", 2), ("minionAttackEntries", 3),
            ("minionHurtShare", round(30 / counted, 4)), ("minionSeconds", round(counted / 120, 3)),
            ("minionLostSeconds", lost),
            ("longestIdle", {"seconds": lost, "at": since(self.IDLE_FROM), "distance": 100.0, "level": 1}),
        ]:
            with self.subTest(field):
                self.assertEqual(r[field], want)

    def test_the_run_ends_where_the_fight_does(self):
        # The player leaves the arena alive (the pause menu's quit); the attract mode's fight after it
        # kills a minion and takes blows that are not the player's.
        lines = [line(f, minion=("MoveState", 20.0)) for f in range(1, 50)]
        lines += [line(50, scene="MainMenuScene")]
        lines += [line(f, minion=("DieState", 20.0), hits=[("Minion", "Player", 9)]) for f in range(51, 60)]
        r = feed(lines)
        self.assertEqual((r["death"], r["firstKill"], r["damageTaken"], r["lasted"]), (None, None, 0, round(48 / 120, 3)))

    def test_a_trace_without_the_fight_is_an_error(self):
        with self.assertRaisesRegex(ValueError, "never stood alive in EndlessModeScene"):
            feed([line(f, hp=0.0) for f in range(1, 10)])


# A chain of L1, L2, L3 seen frame by frame: (player state, record or None, contact of the frame); what
# the first chain got to, and how many chains a steady rhythm's reading finds.
A, I, H = "AttackState", "IdleState", "HurtState"
CHAIN_CASES = [
    ("whole, on a hit", [(I, None, None), (A, L1, "hit"), (A, L1, None), (A, L2, None), (A, L3, None), (I, None, None)],
     dict(chain=3, whole=True, cut=False, contact="hit"), 1),
    ("a press eaten: the opener again", [(A, L1, None), (I, None, None), (A, L1, None), (A, L2, None), (I, None, None)],
     dict(chain=1, whole=False, cut=False, contact="whiff"), 2),
    ("the opener straight after another attack", [(A, L1, None), (A, L2, None), (A, L1, None), (I, None, None)],
     dict(chain=2, whole=False, cut=False, contact="whiff"), 2),
    ("cut by a blow", [(A, L1, "hit"), (H, None, None), (I, None, None)],
     dict(chain=1, whole=False, cut=True, contact="hit"), 1),
    ("parried", [(A, L1, "parried"), (A, L2, "hit"), (I, None, None)],
     dict(chain=2, whole=False, cut=False, contact="parried"), 1),
    ("hurt once it is whole", [(A, L1, None), (A, L2, None), (A, L3, None), (H, None, None)],
     dict(chain=3, whole=True, cut=False, contact="whiff"), 1),
    ("a record of another chain", [(A, L1, None), (A, H2, None), (I, None, None)],
     dict(chain=1, whole=False, cut=False, contact="whiff"), 1),
]


def chain_lines(frames):
    lines = [line(1)]
    for i, (state, anim, contact) in enumerate(frames, 2):
        hits = [("Player", "Minion", 0 if contact == "parried" else 10, contact == "parried")] if contact else ()
        lines.append(line(i, state=state, anim=anim or "Idle", hits=hits))
    lines.append(line(len(frames) + 2))
    return lines


class Chains(unittest.TestCase):
    """Tries (a window of scripted presses) and chains cut from a steady rhythm judge a chain alike."""

    def test_tries(self):
        for name, frames, want, _ in CHAIN_CASES:
            with self.subTest(name):
                tried = traces.Try(1.5 / 120, (len(frames) + 2) / 120, [L1, L2, L3], period=0.3)
                r = feed(chain_lines(frames), tries=[tried])["tries"]
                self.assertEqual(len(r), 1)
                self.assertEqual({k: r[0][k] for k in want}, want)
                self.assertEqual(r[0]["period"], 0.3)

    def test_rhythm(self):
        for name, frames, want, chains in CHAIN_CASES:
            with self.subTest(name):
                r = feed(chain_lines(frames), chains=[L1, L2, L3])["chains"]
                self.assertEqual({k: r[0][k] for k in want}, want)
                self.assertEqual(len(r), chains)


def fake_moves():
    attack = lambda rec, kind, combo, total, cost=0, end=False: {
        "record": rec, "atkType": kind, "isEndAtk": end, "shaqiConsumption": cost,
        "nextComboTime": {"seconds": combo}, "total": {"seconds": total}}
    frame_data = {"frameRate": 120, "attacks": [
        attack(L1, "Light", 0.28, 0.5), attack(L2, "Light", 0.3, 0.5), attack(L3, "Light", 0.32, 0.55),
        attack(L4, "Light", 0.5, 0.7, end=True), attack(H1, "Heavy", 0.5, 0.8, 15), attack(H2, "Heavy", 0.48, 0.75, 15),
        attack(H3, "Heavy", 0.7, 1.0, 20, end=True),
        attack("Character/Player/Weapon2/Light1", "Light", 0.4, 0.7)]}
    combos = lambda *cs: {"weaponComboList": [{"comboName": n, "comboList": l} for n, l in cs]}
    return moves.Moves(frame_data, {
        # "00000" goes on past the end attack that "0000" ends with: the game never plays that far.
        "Weapon1": combos(("0000", [L1, L2, L3, L4]), ("00000", [L1, L2, L3, L4, H3]), ("0011", [L1, L2, H2, H3]),
                          ("111", [H1, H2, H3])),
        "Weapon2": combos(("0", ["Character/Player/Weapon2/Light1"]))})


class Presses(unittest.TestCase):
    def test_chain_lookup(self):
        m = fake_moves()
        for inputs, want in [("0", [L1]), ("001", [L1, L2, H2]), ("0" * 6, [L1, L2, L3, L4]), ("01", [L1]),
                             ("1", [H1]), ("0011", [L1, L2, H2, H3])]:
            with self.subTest(inputs):
                self.assertEqual(m.chain("Weapon1", inputs), want)
        self.assertEqual(m.heavy_cost("Weapon1"), 15)

    def test_combo_points(self):
        m, s = fake_moves(), strategies.Script()
        strategies.combo_point_tries(m, "Weapon1", "001", s, 1.0, 30.0, count=2)
        downs = [(t, k) for t, k, d in sorted(s.events) if d]
        self.assertEqual(downs[:3], [(1.0, "j"), (1.28, "j"), (1.58, "k")])
        first, second = s.tries
        self.assertEqual(first.expected, [L1, L2, H2])
        # The next try waits for the heavy's ShaQi to come back.
        self.assertGreaterEqual(second.start - first.start, 0.58 + 0.75 + strategies.SHAQI_REST - 1e-9)

    def test_weapon_two_is_drawn_from_the_opener_combo_point(self):
        s = strategies.Script()
        ready = strategies.draw(s, fake_moves(), "Weapon2")
        downs = [t for t, k, d in sorted(s.events) if d and k == "e"]
        self.assertEqual(downs, [strategies.START, round(strategies.START + 0.28 + 0.05, 4)])
        self.assertGreater(ready, downs[-1] + 0.7)

    def test_to_the_wall_after_the_kill(self):
        s = strategies.Script()
        s.tap(1.0, "j")
        s.hold(1.5, 3.0, "d")  # held at the kill
        s.tap(2.5, "j")  # after it
        walk = strategies.then_wall(s, 2.0, 20.0).to_json(20.0)["events"]
        self.assertEqual([(e["t"], e["key"], e["down"]) for e in walk],
                         [(1.0, "j", True), (1.04, "j", False), (1.5, "d", True), (2.0, "d", False),
                          (2.05, "a", True), (2.05 + strategies.WALL_WALK, "a", False)])

    def test_scripts(self):
        s = strategies.Script()
        s.tap(1.0, "j")
        s.tap(1.02, "j")  # still held: it would merge with the first
        s.tap(1.05, "j")
        s.hold(0.5, 9.0, "s")  # held past the end
        events = s.to_json(5.0)["events"]
        self.assertEqual([(e["t"], e["key"], e["down"]) for e in events],
                         [(0.5, "s", True), (1.0, "j", True), (1.04, "j", False), (1.05, "j", True),
                          (1.09, "j", False)])
        a, b = strategies.random_presses(20, 7), strategies.random_presses(20, 7)
        self.assertEqual(a.to_json(20), b.to_json(20))
        self.assertNotEqual(a.to_json(20), strategies.random_presses(20, 8).to_json(20))


class Medians(unittest.TestCase):
    def test_spread(self):
        for values, none, want in [([None, 5, 3], "alive", "5 (3–alive)"), ([4, 4, 4], "–", "4"),
                                   ([1.5, 2, 10], "–", "2 (1.5–10)"), ([2, 4], "–", "3 (2–4)"),
                                   ([None, 2], "alive", "alive (2–alive)"), ([0.25, 0.5, 0.75], "–", "0.5 (0.2–0.8)")]:
            with self.subTest(values):
                self.assertEqual(report.spread(report.median(values), none), want)

    def test_compare(self):
        def doc(damage, *names):
            summary = {f: report.median([0]) for f in [f for f, _, _ in report.FIGHT_COLUMNS] + report.SUMMED}
            summary.update(firstKill=report.median([None]), death=report.median([None]),
                           damageTaken=report.median([damage]), longestIdle=report.median([0]))
            return {"seconds": 300, "seeds": [1], "fights": [{"name": n, "does": n, "runs": [], "summary": summary}
                                                             for n in names]}
        table = report.markdown(report.compare(doc(106, "idle", "guard"), doc(40, "idle")))
        self.assertIn("| idle | idle | none | alive | 106 → 40 | 0 | 0 | 0 | 0 | 0 | 0 |", table)
        self.assertIn("| guard (before only) | guard | none | alive | 106 | 0 |", table)


class Failures(unittest.TestCase):
    def game(self, d, body):
        """A stand-in game: answers --frame-data with one weapon, and plays runs as `body` says."""
        os.makedirs(os.path.join(d, "assets", "Character", "Player"))
        with open(os.path.join(d, "assets", "Character", "Player", "Weapon1.json"), "w") as f:
            json.dump({"record": "WeaponSO", "fields": {"weaponComboList": [
                {"comboName": "0", "comboList": [L1]}, {"comboName": "1", "comboList": [H1]}]}}, f)
        fd = {"frameRate": 120, "attacks": [
            {"record": r, "weapon": "Weapon1", "atkType": k, "isEndAtk": False, "shaqiConsumption": c,
             "nextComboTime": {"seconds": 0.3}, "total": {"seconds": 0.5}} for r, k, c in ((L1, "Light", 0), (H1, "Heavy", 15))]}
        path = os.path.join(d, "shaqi")
        with open(path, "w") as f:
            f.write(f"#!{sys.executable}\nimport sys\nif '--frame-data' in sys.argv:\n"
                    f"    print({json.dumps(json.dumps(fd))}); sys.exit(0)\n" + textwrap.dedent(body))
        os.chmod(path, 0o755)
        return path

    def tool(self, *args):
        return subprocess.run([sys.executable, "-B", TOOL, *args], capture_output=True, text=True)

    def test_a_run_that_fails_is_named_with_its_error(self):
        with tempfile.TemporaryDirectory() as d:
            shaqi = self.game(d, "sys.stderr.write('[error] Scenes/EndlessModeScene: missing\\n'); sys.exit(2)\n")
            p = self.tool("--shaqi", shaqi, "--quick", "--only", "idle")
            self.assertEqual(p.returncode, 1, p.stderr)
            self.assertIn("fight/idle/1: the game ended with exit code 2", p.stderr)
            self.assertIn("Scenes/EndlessModeScene: missing", p.stderr)

    def test_a_trace_without_the_fight(self):
        with tempfile.TemporaryDirectory() as d:
            shaqi = self.game(d, """\
                trace = sys.argv[sys.argv.index('--trace') + 1]
                open(trace, 'w').write('{"frame": 1, "realTime": 0.01, "scene": "MainMenuScene"}\\n')
                print('summary: frames=1 scene=MainMenuScene hash=0')
                """)
            p = self.tool("--shaqi", shaqi, "--quick", "--only", "idle")
            self.assertEqual(p.returncode, 1)
            self.assertIn("fight/idle/1: the player never stood alive in EndlessModeScene", p.stderr)

    def test_bad_options(self):
        with tempfile.TemporaryDirectory() as d:
            shaqi = self.game(d, "sys.exit(0)\n")
            not_ours = os.path.join(d, "other.json")
            with open(not_ours, "w") as f:
                json.dump({"events": []}, f)
            for args, want in [(["--only", "idle,nobody"], "no player named nobody"),
                               (["--seeds", "1,x"], "--seeds takes whole numbers"),
                               (["--seconds", "0"], "--seconds must lie within"),
                               (["--compare", not_ours, not_ours], "is not what tools/playtest --json writes"),
                               (["--shaqi", os.path.join(d, "none")], "no game at"),
                               (["--json", os.path.join(d, "no", "such.json")], "--json: no folder for")]:
                with self.subTest(args[0]):
                    p = self.tool("--shaqi", shaqi, *args)
                    self.assertEqual(p.returncode, 2, p.stderr)
                    self.assertIn(want, p.stderr)


@unittest.skipUnless(len(sys.argv) > 1, "no game given")
class QuickRun(unittest.TestCase):
    """Every player for a few seconds on the real game: the tool runs, and what it reads is sane."""

    def test_quick(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "quick.json")
            p = subprocess.run([sys.executable, "-B", TOOL, "--quick", "-j", "3", "--shaqi", SHAQI, "--json", out],
                               capture_output=True, text=True)
            self.assertEqual(p.returncode, 0, p.stderr[-2000:])
            with open(out, encoding="utf-8") as f:
                doc = json.load(f)
        for title in ("## Fights", "## Light mashers", "## The minion", "## The bot", "## Light chains",
                      "## Light-light-heavy"):
            self.assertIn(title, p.stdout)
        names = [f["name"] for f in doc["fights"]]
        self.assertEqual(names, [f["name"] for f in strategies.fights(None)])
        seconds = doc["seconds"]
        for f in doc["fights"]:
            (r,) = f["runs"]
            with self.subTest(f["name"]):
                self.assertTrue(0 < r["lasted"] <= seconds)
                self.assertTrue(r["death"] is None or r["death"] == r["lasted"])
                self.assertEqual(r["kills"], sorted(r["kills"]))
                self.assertTrue(all(0 <= k <= r["lasted"] for k in r["kills"]))
                self.assertTrue(0 <= r["damageIn15s"] <= r["damageTaken"])
                self.assertTrue(r["minionHurtShare"] is None or 0 <= r["minionHurtShare"] <= 1)
                self.assertRegex(r["hash"], "^[0-9a-f]+$")
        fights = {f["name"]: f["runs"][0] for f in doc["fights"]}
        # The fight happened: the idle player was hit, the mashers hit back.
        self.assertGreater(fights["idle"]["damageTaken"], 0)
        self.assertGreater(sum(fights[n]["hitsLanded"] for n in names if n.startswith("mash-light")), 0)
        for weapon, w in doc["whiff"].items():
            with self.subTest(weapon):
                self.assertEqual([t["period"] for t in w["rhythm"]], [0.25, 0.3, 0.35])
                for t in w["rhythm"] + w["llh"]:
                    # Nothing in reach, and each try's opener always plays.
                    self.assertEqual((t["contact"], t["cut"], t["weapon"]), ("whiff", False, weapon))
                    self.assertTrue(1 <= t["chain"] <= t["of"])
                self.assertTrue(all(c["weapon"] == weapon for c in doc["hit"][weapon]))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        SHAQI = sys.argv[1]
    unittest.main(argv=[sys.argv[0]])
