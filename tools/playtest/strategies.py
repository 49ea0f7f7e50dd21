"""The players the tool plays: input scripts written as people press (keys down and up, on real time),
each with the tries it makes when it means to chain something."""
import random

from traces import Try

HOLD = 0.04  # how long a tap holds its key down
START = 0.5  # the first press, once the fight has settled in
GAP = 0.5  # rest after a try's last attack, before the next try
# Rest after a try that spends ShaQi: its regeneration pauses 1.5 s after a heavy, then refills 10 a
# second, so a heavy's 15 to 25 are back by the next try.
SHAQI_REST = 4.0
WEAPONS = ["Weapon1", "Weapon2"]  # the order the switch key draws them in, from the unarmed start


class Script:
    def __init__(self):
        self.events = []  # (t, key, down)
        self.tries = []
        self._free = {}  # key -> when it is up again

    def tap(self, t, key, hold=HOLD):
        self.hold(t, t + hold, key)

    def hold(self, t0, t1, key):
        # A press while the key is held, or within a frame of its release, would merge with it.
        if t0 < self._free.get(key, -1):
            return
        self.events += [(round(t0, 4), key, True), (round(t1, 4), key, False)]
        self._free[key] = t1 + 0.01

    def to_json(self, seconds):
        """The script of the events before `seconds`: a key held past them stays held to the end."""
        events = sorted((e for e in self.events if e[0] < seconds), key=lambda e: (e[0], e[2], e[1]))
        return {"events": [{"t": t, "key": k, "down": d} for t, k, d in events]}


def mash(key, rate, seconds, start=START, script=None):
    s = script or Script()
    t, step = start, 1.0 / rate
    while t < seconds:
        s.tap(t, key, min(HOLD, step / 2))
        t += step
    return s


def draw(script, moves, weapon, t=START):
    """E presses that put `weapon` in hand: the first draws weapon 1, the next switches to weapon 2.
    Each also swings the new weapon once, and the next switch is taken from that swing's combo point
    on. Returns when the hand is free. Weapon 1 needs none: the first attack press draws it."""
    if weapon == WEAPONS[0]:
        return t
    swing = None
    for held in WEAPONS[:WEAPONS.index(weapon) + 1]:
        if swing:
            t += moves.seconds(swing, "nextComboTime") + 0.05
        script.tap(t, "e")
        swing = moves.light_chain(held)[0]
    return t + moves.seconds(swing, "total") + 0.1


def chain_span(moves, records):
    """Seconds from a chain's first press until its last attack ends, played at the combo points."""
    return sum(moves.seconds(r, "nextComboTime") for r in records[:-1]) + moves.seconds(records[-1], "total")


def combo_point_tries(moves, weapon, inputs, script, start, until, count=None, turn=False, rest=None):
    """Presses `inputs` at the combo points the frame data gives, again and again, resting `rest`
    seconds after each try's last attack (by default until the ShaQi it spent is back). `turn` taps
    the other way between tries, so that a whiffing player swings back and forth instead of walking
    off."""
    records = moves.chain(weapon, inputs)
    offsets, at = [], 0.0
    for r in records:
        offsets.append(at)
        at += moves.seconds(r, "nextComboTime")
    cost = sum(moves.attacks[r]["shaqiConsumption"] for r in records)
    if rest is None:
        rest = SHAQI_REST if cost else GAP
    period = chain_span(moves, records) + rest
    t, n = start, 0
    while t + period <= until and (count is None or n < count):
        if turn and n:
            script.tap(t - 0.35, "a" if n % 2 else "d", 0.05)
        for offset, key in zip(offsets, inputs):
            script.tap(t + offset, "j" if key == "0" else "k")
        script.tries.append(Try(t, t + period, records, weapon=weapon, presses=[round(o, 3) for o in offsets],
                                shaqiNeeded=cost))
        t, n = round(t + period, 3), n + 1
    return t


def rhythm_tries(moves, weapon, periods, script, start, until=None, turn=False):
    """Light presses, one every d seconds, as many as the weapon's light combo has attacks: one try for
    each d of `periods`, or, with `until`, cycling through them while time is left."""
    records = moves.light_chain(weapon)
    last = moves.seconds(records[-1], "total")
    combo_points = chain_span(moves, records) - last
    t, n = start, 0
    while until is not None or n < len(periods):
        d = periods[n % len(periods)]
        period = max((len(records) - 1) * d, combo_points) + last + GAP
        if until is not None and t + period > until:
            break
        if turn and n:
            script.tap(t - 0.35, "a" if n % 2 else "d", 0.05)
        for k in range(len(records)):
            script.tap(t + k * d, "j")
        script.tries.append(Try(t, t + period, records, weapon=weapon, period=d))
        t, n = round(t + period, 3), n + 1
    return t


def random_presses(seconds, seed, start=START):
    """A player pressing whatever comes to hand, about four times a second: the same seed, the same presses."""
    rng = random.Random(seed)
    s = Script()
    t = start
    while t < seconds:
        r = rng.random()
        if r < 0.35:
            s.tap(t, "j")
        elif r < 0.45:
            s.tap(t, "k")
        elif r < 0.6:
            s.hold(t, t + rng.uniform(0.2, 0.8), "s")
        elif r < 0.7:
            s.tap(t, "space")
        elif r < 0.9:
            s.hold(t, t + rng.uniform(0.1, 0.6), rng.choice("ad"))
        elif r < 0.95:
            s.tap(t, "w")
        else:
            s.tap(t, "r")
        t += rng.expovariate(4.0)
    return s


def guard_then_light(seconds, start=START):
    s = Script()
    t = start
    while t < seconds:
        s.hold(t, t + 0.5, "s")
        s.tap(t + 0.6, "j")
        s.tap(t + 0.9, "j")
        t += 1.3
    return s


def hold_guard(seconds, start=START):
    s = Script()
    s.hold(start, seconds + 1, "s")  # let go after the run: held to its end
    return s


def walk_and_mash(seconds, start=START):
    """Holds the way to the minion (it starts on the right) and mashes light on the move."""
    s = Script()
    s.hold(start, seconds, "d")
    return mash("j", 5, seconds, start, s)


def then_wall(script, kill, seconds):
    """The script up to `kill` (real seconds), then a walk to the left wall held long enough to get
    there from anywhere in the arena, and nothing more."""
    s = Script()
    held = {}
    for t, key, down in sorted(script.events, key=lambda e: (e[0], e[2])):
        if t < kill:
            s.events.append((t, key, down))
            held[key] = down
    s.events += [(kill, key, False) for key, down in held.items() if down]
    s.hold(kill + 0.05, kill + 0.05 + WALL_WALK, "a")
    return s


WALL_WALK = 8.0


MASH_RATES = (3, 4, 5, 6, 8, 10)
BOT_SKILLS = (0.2, 0.4, 0.7, 1.0)


def fights(moves):
    """The players of the fight table, each a dict: `name`, `does`, `lightMasher`, and `build`, a
    function of (seconds, seed) giving its script, or `bot`, the bot's skill."""
    out = [dict(name="idle", does="idle", build=lambda seconds, seed: Script())]
    for rate in MASH_RATES:
        out.append(dict(name=f"mash-light-{rate}", does=f"mash J, {rate} a second", lightMasher=True,
                        build=lambda seconds, seed, rate=rate: mash("j", rate, seconds)))

    def llh(weapon):
        def build(seconds, seed):
            s = Script()
            start = draw(s, moves, weapon)
            # Again and again, as a player keen on the combo does: the ShaQi may run short.
            combo_point_tries(moves, weapon, "001", s, start, seconds, rest=GAP)
            return s
        return build

    out += [
        dict(name="llh", does="light-light-heavy at the frame data's combo points", build=llh("Weapon1")),
        dict(name="llh-w2", does="the same with weapon 2 (E E first)", build=llh("Weapon2")),
        dict(name="guard", does="hold guard", build=lambda seconds, seed: hold_guard(seconds)),
        dict(name="dodge", does="dodge every 0.3 s", build=lambda seconds, seed: mash("space", 1 / 0.3, seconds)),
        dict(name="mash-heavy", does="mash K, 3 a second", build=lambda seconds, seed: mash("k", 3, seconds)),
        dict(name="guard-light", does="guard 0.5 s, light, light, again",
             build=lambda seconds, seed: guard_then_light(seconds)),
        dict(name="walk-mash", does="hold D and mash J, 5 a second", lightMasher=True,
             build=lambda seconds, seed: walk_and_mash(seconds)),
        dict(name="wall-wait", does="mash J, 5 a second, to the first kill; then walk to the left wall and wait",
             build=lambda seconds, seed: mash("j", 5, seconds), thenWall=True),
        dict(name="random", does="random presses, about 4 a second",
             build=lambda seconds, seed: random_presses(seconds, seed)),
    ]
    for skill in BOT_SKILLS:
        out.append(dict(name=f"bot-{skill:.1f}", does=f"--bot --bot-skill {skill:.1f}", bot=skill))
    return out
