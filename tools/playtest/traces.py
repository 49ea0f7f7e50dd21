"""Reads a fight's trace (one JSON object a frame, as `shaqi --trace` writes it) into the figures of
one run: kills, death, damage, breaks, perfect answers, counters, level, what the minion did, and
what became of each try of a scripted chain."""
import json

# The player's CharacterIndex, the payload of its own guard events ("开始格挡", "停止格挡").
PLAYER_INDEX = "A"
# Minions from this level on no longer flinch: the figures about flinching stop here.
LAST_FLINCHING_LEVEL = 4
# A minion idle longer than this has lost the fight: that time is left out of how it fights.
LOST_IDLE = 3.0
# An attack state the minion leaves sooner (its target lost and found again) is no attack a player sees.
SEEN_ATTACK = 0.1
DEATH_HP = 0.1

GUARD_UP = "开始格挡"
GUARD_DOWN = "停止格挡"
PERFECT_PARRY = "完美格挡"
PERFECT_DODGE = "完美闪避"
ENEMY_BREAK = "敌人失衡"
PLAYER_DEAD = "玩家死亡"


def read(path):
    with open(path, encoding="utf-8") as f:
        for n, text in enumerate(f, 1):
            try:
                yield json.loads(text)
            except json.JSONDecodeError as e:
                raise ValueError(f"{path}:{n}: not a JSON line ({e.msg})") from None


class Try:
    """A scripted attempt: presses from `start`, judged until `end` (real seconds). `expected` lists
    the attack records the presses should play, in order; `meta` rides along into the result."""

    def __init__(self, start, end, expected, **meta):
        self.start, self.end, self.expected, self.meta = start, end, list(expected), meta

    def to_json(self):
        return {"start": self.start, "end": self.end, "expected": self.expected, "meta": self.meta}

    @staticmethod
    def from_json(d):
        return Try(d["start"], d["end"], d["expected"], **d["meta"])


def _attack(player):
    return player["anim"] if player["state"] == "AttackState" else None


def _contact(hits):
    """What the player's blows met this frame: "hit", "parried" or None."""
    for h in hits:
        if h["attacker"] == "Player" and h["receiver"] != "Player" and (h["parried"] or h["damage"] > 0):
            return "parried" if h["parried"] else "hit"
    return None


def _shaqi(player):
    return (player.get("shaqi") or {}).get(player.get("weapon"))


class _TryWatch:
    def __init__(self, t):
        self.t = t
        self.seq = []  # the player's attack records in the window, a None between attacks
        self.contact = None  # what the first attack met
        self.cut = False
        self.weapon = self.shaqi = None

    def feed(self, player, hits):
        anim = _attack(player)
        if not self.seq:
            self.shaqi = _shaqi(player)
        if not self.seq or self.seq[-1] != anim:
            self.seq.append(anim)
        if anim is not None and self.weapon is None:
            self.weapon = player.get("weapon")
        played = self.chain()
        if player["state"] == "HurtState" and played < len(self.t.expected):
            self.cut = True
        if played == 1 and self.contact is None:
            self.contact = _contact(hits)

    def chain(self):
        """How many of the expected records played one after another from the first attack."""
        seq = list(self.seq)
        while seq and seq[0] is None:
            seq.pop(0)
        n = 0
        for got, want in zip(seq, self.t.expected):
            if got != want:
                break
            n += 1
        return n

    def result(self):
        r = dict(self.t.meta)
        chain = self.chain()
        r.update(start=round(self.t.start, 3), chain=chain, of=len(self.t.expected),
                 whole=chain == len(self.t.expected), cut=self.cut, contact=self.contact or "whiff",
                 weapon=self.weapon, shaqi=self.shaqi)
        return r


class _Chains:
    """Cuts the player's attacks into chains of `expected` as they come: a chain begins with its first
    record and goes on while the next record follows at once."""

    def __init__(self, expected):
        self.expected = expected
        self.anim = None
        self.open = None
        self.done = []

    def feed(self, t, player, hits):
        anim = _attack(player)
        if anim != self.anim:
            c = self.open
            if anim == self.expected[0]:
                self.close(player)
                self.open = {"start": round(t, 3), "chain": 1, "contact": None, "cut": False,
                             "weapon": player.get("weapon")}
            elif c and anim is not None and c["chain"] < len(self.expected) and anim == self.expected[c["chain"]]:
                c["chain"] += 1
            else:
                self.close(player)
            self.anim = anim
        if self.open and self.open["chain"] == 1 and self.open["contact"] is None:
            self.open["contact"] = _contact(hits)

    def close(self, player, died=False):
        c, self.open = self.open, None
        if c is None:
            return
        c["whole"] = c["chain"] == len(self.expected)
        c["cut"] = not c["whole"] and (died or player["state"] == "HurtState")
        c["contact"] = c["contact"] or "whiff"
        c["of"] = len(self.expected)
        self.done.append(c)


class Fight:
    """Feed it the trace lines of one run in order; `result()` gives the run's figures. It reads
    from the first frame the player stands alive in `scene` until the player dies or the scene
    changes (what follows, the menu and its attract mode, is no part of the run)."""

    def __init__(self, scene="EndlessModeScene", tries=(), heavy_costs=None, chains=None):
        self.scene = scene
        self.heavy_costs = heavy_costs or {}
        self.started = self.over = False
        self.t0 = self.t = self._player = None
        self.dt = None
        self.death = None
        self.kills = []  # when each minion fell
        self.damage = []  # (time, damage) of the blows the player took
        self.breaks_dealt = self.breaks_taken = 0
        self.perfect_parries = self.perfect_dodges = self.counters = 0
        self.level = 0
        self.shaqi_low = None
        self.hits_landed = self.hits_parried = 0
        self._guard_up = self._shadowing = self._dying = False
        self._minion_state = None
        self._attack_since = None  # when the minion's attack state began, until it counts
        self.minion_attack_entries = 0
        # The flinching minions: frames alive, frames hurt, attacks started.
        self.minion_frames = self.minion_hurt = self.minion_attacks = 0
        # The idle stretch running: [start, frames, farthest from the player, level, frames counted above].
        self._idle = None
        self.longest_idle = None
        self.lost_seconds = 0.0
        self._tries = sorted(tries, key=lambda t: t.start)
        self._next_try = 0
        self._watching = []
        self.try_results = []
        self._chains = _Chains(chains) if chains else None

    def feed(self, line):
        if self.over:
            return
        player = line.get("player")
        if line.get("scene") != self.scene or player is None:
            if self.started:
                self._finish()
            return
        t = line["realTime"]
        if not self.started:
            if player.get("hp", 0) <= DEATH_HP:
                return  # before the player's data is set up
            self.started, self.t0 = True, t
        if self.t is not None and self.dt is None:
            self.dt = t - self.t
        self.t, self._player = t, player
        events = line.get("events") or []
        hits = line.get("hits") or []
        minions = line.get("minions") or []
        level = (line.get("endless") or {}).get("level")
        if level is not None:
            self.level = max(self.level, level)

        for e in events:
            name, payload = e["name"], e.get("payload")
            if name == GUARD_UP and payload == PLAYER_INDEX:
                self._guard_up = True
            elif name == GUARD_DOWN and payload == PLAYER_INDEX:
                # Letting go lowers the flag with the guard; a guard that breaks leaves it raised.
                if self._guard_up and player.get("isParrying"):
                    self.breaks_taken += 1
                self._guard_up = False
            elif name == PERFECT_PARRY:
                self.perfect_parries += 1
            elif name == PERFECT_DODGE:
                self.perfect_dodges += 1
            elif name == ENEMY_BREAK:
                self.breaks_dealt += 1
        for h in hits:
            if h["receiver"] == "Player" and not h["parried"] and h["damage"] > 0:
                self.damage.append((t, h["damage"]))
            elif h["attacker"] == "Player" and h["receiver"] != "Player":
                # A parried blow carries no damage; a blow that lands always does.
                if h["parried"]:
                    self.hits_parried += 1
                elif h["damage"] > 0:
                    self.hits_landed += 1
        shadowing = bool(line.get("shadowing"))
        if shadowing and not self._shadowing:
            self.counters += 1
        self._shadowing = shadowing

        cost = self.heavy_costs.get(player.get("weapon"))
        shaqi = _shaqi(player)
        if self.shaqi_low is None and cost is not None and shaqi is not None and shaqi < cost:
            self.shaqi_low = t - self.t0

        self._minions(t, player, minions, level)
        self._watch_tries(t, player, hits)
        if self._chains:
            self._chains.feed(t, player, hits)

        if player.get("hp", 0) <= DEATH_HP or any(e["name"] == PLAYER_DEAD for e in events):
            self.death = t
            self._finish()

    def _minions(self, t, player, minions, level):
        # One minion at a time in the arena: the next one comes only once the last has died.
        dying = any(m["state"] == "DieState" for m in minions)
        if dying and not self._dying:
            self.kills.append(t)
        self._dying = dying
        live = [m for m in minions if m["state"] != "DieState"]
        m = live[0] if live else None
        state = m["state"] if m else None
        counted = m is not None and (level is None or level <= LAST_FLINCHING_LEVEL)
        if counted:
            self.minion_frames += 1
            if state == "HurtState":
                self.minion_hurt += 1
            if state == "AttackState" and self._minion_state != "AttackState":
                self.minion_attack_entries += 1
        if state != "AttackState":
            self._attack_since = None
        elif self._minion_state != "AttackState":
            self._attack_since = t
        if self._attack_since is not None and t - self._attack_since >= SEEN_ATTACK - 1e-6:
            self._attack_since = None
            if counted:
                self.minion_attacks += 1
        self._minion_state = state
        if state == "IdleState":
            distance = abs(m["x"] - player["x"])
            if self._idle is None:
                self._idle = [t, 0, distance, level, 0]
            self._idle[1] += 1
            self._idle[2] = max(self._idle[2], distance)
            self._idle[4] += counted
        else:
            self._close_idle()

    def _close_idle(self):
        if self._idle is None:
            return
        start, frames, distance, level, counted = self._idle
        seconds = frames * (self.dt or 0)
        if seconds > LOST_IDLE:
            self.minion_frames -= counted
            self.lost_seconds += seconds
        if self.longest_idle is None or seconds > self.longest_idle["seconds"]:
            self.longest_idle = {"seconds": seconds, "at": start - self.t0, "distance": distance, "level": level}
        self._idle = None

    def _watch_tries(self, t, player, hits):
        while self._next_try < len(self._tries) and self._tries[self._next_try].start <= t:
            self._watching.append(_TryWatch(self._tries[self._next_try]))
            self._next_try += 1
        for w in list(self._watching):
            if t >= w.t.end:
                self.try_results.append(w.result())
                self._watching.remove(w)
            else:
                w.feed(player, hits)

    def _finish(self):
        self._close_idle()
        if self._chains and self.started:
            self._chains.close(self._player, died=self.death is not None)
        # A try still running when the run ends is judged on what it got to; one cut off by the
        # player's death counts as cut.
        for w in self._watching:
            if self.death is not None and w.chain() < len(w.t.expected):
                w.cut = True
            self.try_results.append(w.result())
        self._watching = []
        self.over = True

    def result(self):
        if not self.over:
            self._finish()
        if not self.started:
            raise ValueError(f"the player never stood alive in {self.scene}")
        rel = lambda t: round(t - self.t0, 3)
        kills = [rel(t) for t in self.kills]
        third = kills[2] if len(kills) >= 3 else None
        before_third = sum(d for t, d in self.damage if third is None or rel(t) < third)
        end = self.t if self.death is None else self.death
        r = {
            "startedAt": round(self.t0, 4),
            "firstKill": kills[0] if kills else None,
            "death": rel(self.death) if self.death is not None else None,
            "lasted": rel(end),
            "damageTaken": sum(d for _, d in self.damage),
            "damageIn15s": sum(d for t, d in self.damage if rel(t) <= 15),
            "damageBeforeThirdKill": before_third,
            "thirdKill": third,
            "kills": kills,
            "breaksDealt": self.breaks_dealt,
            "breaksTaken": self.breaks_taken,
            "perfectParries": self.perfect_parries,
            "perfectDodges": self.perfect_dodges,
            "counters": self.counters,
            "level": self.level,
            "hitsLanded": self.hits_landed,
            "hitsParried": self.hits_parried,
            "shaqiLow": round(self.shaqi_low, 3) if self.shaqi_low is not None else None,
            "minionSeconds": round(self.minion_frames * (self.dt or 0), 3),
            "minionHurtShare": round(self.minion_hurt / self.minion_frames, 4) if self.minion_frames else None,
            "minionAttacks": self.minion_attacks,
            "minionAttackEntries": self.minion_attack_entries,
            "secondsPerMinionAttack": (round(self.minion_frames * (self.dt or 0) / self.minion_attacks, 2)
                                       if self.minion_attacks else None),
            "minionLostSeconds": round(self.lost_seconds, 3),
            "longestIdle": ({k: round(v, 3) if isinstance(v, float) else v for k, v in self.longest_idle.items()}
                            if self.longest_idle else None),
        }
        if self._tries:
            r["tries"] = self.try_results
        if self._chains:
            r["chains"] = self._chains.done
        return r


def analyse(path, scene="EndlessModeScene", tries=(), heavy_costs=None, chains=None):
    fight = Fight(scene, tries, heavy_costs, chains)
    for line in read(path):
        fight.feed(line)
        if fight.over:
            break
    return fight.result()
