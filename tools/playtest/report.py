"""Turns the runs' figures into the tables the tool prints: medians over the seeds with their range,
one Markdown table a section; and two such reports side by side ("before → after")."""

INF = float("inf")

FIGHT_COLUMNS = [  # field, heading, what a missing value means
    ("firstKill", "first kill s", "none"),
    ("death", "death s", "alive"),
    ("damageTaken", "damage taken", None),
    ("breaksDealt", "breaks dealt", None),
    ("breaksTaken", "breaks taken", None),
    ("perfectParries", "perfect parries", None),
    ("perfectDodges", "perfect dodges", None),
    ("counters", "counters", None),
    ("level", "level", None),
]
SUMMED = ["damageIn15s", "damageBeforeThirdKill", "thirdKill", "minionHurtShare", "secondsPerMinionAttack",
          "shaqiLow", "lasted"]


def median(values):
    """Median and range, a missing value counting as larger than any (alive, no kill yet)."""
    keyed = sorted(values, key=lambda v: INF if v is None else v)
    if not keyed:
        return None
    n = len(keyed)
    mid = keyed[n // 2] if n % 2 else _mean(keyed[n // 2 - 1], keyed[n // 2])
    return {"median": mid, "min": keyed[0], "max": keyed[-1]}


def _mean(a, b):
    return None if a is None or b is None else (a + b) / 2


def summarise(runs):
    fields = [f for f, _, _ in FIGHT_COLUMNS] + SUMMED
    s = {f: median([r[f] for r in runs]) for f in fields}
    s["longestIdle"] = median([(r["longestIdle"] or {}).get("seconds", 0.0) for r in runs])
    return s


def number(v, none="–"):
    if v is None:
        return none
    if isinstance(v, float) and not v.is_integer():
        return f"{v:.1f}"
    return f"{int(v)}"


def spread(m, none="–", fmt=number):
    if m is None:
        return none
    lo, mid, hi = (fmt(m[k], none) for k in ("min", "median", "max"))
    return mid if lo == hi else f"{mid} ({lo}–{hi})"


def percent(v, none="–"):
    return none if v is None else f"{100 * v:.0f} %"


# Each section is (title, note, headings, rows); a row is (key, cells), the key naming it in a comparison.

def fight_sections(doc):
    fights = doc["fights"]
    out = [("Fights in EndlessModeScene",
            "Medians over the seeds, (range). Times in real seconds from the start; a death ends the run's "
            "figures. Breaks dealt: the minion's ShaQi broken by the player; breaks taken: the player's "
            "guard broken. Counters: perfect counters (the shadow step).",
            ["player", "does"] + [h for _, h, _ in FIGHT_COLUMNS],
            [(f["name"], [f["name"], f["does"]] + [spread(f["summary"][k], none or "–") for k, _, none in FIGHT_COLUMNS])
             for f in fights])]
    mashers = [f for f in fights if f.get("lightMasher")]
    if mashers:
        out.append(("Light mashers: damage taken early",
                    "Damage taken in the first 15 s, and before the third kill (with no third kill: in the "
                    "whole run).",
                    ["player", "damage in 15 s", "damage before 3rd kill", "3rd kill s"],
                    [(f["name"], [f["name"], spread(f["summary"]["damageIn15s"]),
                                  spread(f["summary"]["damageBeforeThirdKill"]),
                                  spread(f["summary"]["thirdKill"], "none")])
                     for f in mashers]))
    out.append(("The minion",
                "While a minion of levels 0–4 (those that flinch) is alive, but for its idle stretches over 3 s: "
                "the share of the time it is hurt, and how often it starts an attack (an attack state it keeps "
                "0.1 s at least). Longest idle: the longest a minion of any level stood in its "
                "idle state while the player lived; worst: the longest of the seeds, with the farthest the "
                "minion stood from the player then, and its level.",
                ["player", "hurt", "starts an attack every s", "longest idle s", "worst"],
                [(f["name"], [f["name"], spread(f["summary"]["minionHurtShare"], fmt=percent),
                              spread(f["summary"]["secondsPerMinionAttack"], "never"),
                              spread(f["summary"]["longestIdle"]), _worst_idle(f["runs"])])
                 for f in fights]))
    low = [f for f in fights if any(r["shaqiLow"] is not None for r in f["runs"])]
    if low:
        out.append(("ShaQi", "When the ShaQi in hand first fell below what a heavy opener costs (a heavy "
                    "press then does nothing), for the players whose ShaQi did.",
                    ["player", "ShaQi below a heavy's cost at s"],
                    [(f["name"], [f["name"], spread(f["summary"]["shaqiLow"], "never")]) for f in low]))
    bots = [f for f in fights if f["name"].startswith("bot-")]
    if bots:
        out.append(("The bot", "Level reached, and the seconds each kill took, seed by seed.",
                    ["skill", "level", "seconds per kill"],
                    [(f["name"], [f["does"].split()[-1], spread(f["summary"]["level"]),
                                  " · ".join(f"seed {r['seed']}: " + (", ".join(number(k) for k in _kill_spans(r)) or "none")
                                             for r in f["runs"])])
                     for f in bots]))
    return out


def _kill_spans(run):
    spans, last = [], 0.0
    for k in run["kills"]:
        spans.append(round(k - last, 1))
        last = k
    return spans


def _worst_idle(runs):
    idles = [r["longestIdle"] for r in runs if r["longestIdle"]]
    if not idles:
        return "–"
    w = max(idles, key=lambda i: i["seconds"])
    return f"{number(w['seconds'])} s at {number(w['distance'])} units, level {w['level']}"


def _chain_text(chains):
    """What chains got to: `whole k of n` of those begun on a hit, how far those got, and what kept
    the others from counting."""
    if not chains:
        return "no chains"
    counted = [c for c in chains if not c["cut"] and c["contact"] == "hit"]
    if counted:
        reached = sorted({c["chain"] for c in counted})
        text = (f"whole {sum(c['whole'] for c in counted)} of {len(counted)} begun on a hit (reached "
                + ", ".join(f"{n}×{sum(c['chain'] == n for c in counted)}" for n in reached) + ")")
    else:
        text = "none begun on a hit"
    cut = sum(c["cut"] for c in chains)
    parried = sum(not c["cut"] and c["contact"] == "parried" for c in chains)
    missed = sum(not c["cut"] and c["contact"] == "whiff" for c in chains)
    rest = [f"{n} {what}" for n, what in ((cut, "cut by a hit taken"), (parried, "parried"), (missed, "missed"))
            if n]
    return "; ".join([text] + ([", ".join(rest)] if rest else []))


def _short(record):
    return record.rsplit("/", 1)[-1]


def _ranges(tries):
    """The press periods grouped by how far their chain got: `0.16–0.28 s: 2`."""
    out = []
    for t in sorted(tries, key=lambda t: t["period"]):
        if out and out[-1][2] == t["chain"]:
            out[-1][1] = t["period"]
        else:
            out.append([t["period"], t["period"], t["chain"]])
    return " · ".join((f"{a:.2f}" if a == b else f"{a:.2f}–{b:.2f}") + f" s: {c}" for a, b, c in out)


def chain_sections(doc):
    whiff, hit, out = doc.get("whiff"), doc.get("hit"), []
    if not whiff:
        return llh_sections(doc)
    rows, rhythm = [], doc["rhythm"]
    for weapon, w in whiff.items():
        of = len(w["records"])
        rows.append((f"{weapon} by period", [weapon, "every d s: " + "→".join(map(_short, w["records"])),
                                             f"reached, by d: {_ranges(w['rhythm'])} (of {of})", ""]))
        for d in rhythm:
            at = [t for t in w["rhythm"] if abs(t["period"] - d) < 1e-6]
            got = f"{at[0]['chain']} of {of}" if at else "not tried"
            on_hit = _chain_text([t for t in (hit or {}).get(weapon, []) if abs(t["period"] - d) < 1e-6])
            rows.append((f"{weapon} {d:.2f}", [weapon, f"every {d:.2f} s", got, on_hit]))
    out.append(("Light chains",
                "Presses of J one every d seconds. Whiff: TeachModeScene with no minion in reach, as many presses "
                "as the weapon's light combo has attacks, for each d (the first line: how far the chain got, by "
                "d). Fight: EndlessModeScene, the rhythm kept up for the whole run, over the seeds; a chain counts "
                "when its first attack lands.",
                ["weapon", "presses", "whiff", "fight"], rows))
    return out + llh_sections(doc)


def _came_out(tries):
    """`k of n`, and how many of the rest were short of ShaQi or cut by a hit taken."""
    if not tries:
        return "not played"
    short = [t for t in tries if not t["whole"] and t["shaqi"] is not None and t["shaqi"] < t["shaqiNeeded"]]
    cut = [t for t in tries if not t["whole"] and t["cut"] and t not in short]
    rest = [f"{len(x)} {what}" for x, what in ((short, "short of ShaQi"), (cut, "cut by a hit taken")) if x]
    return f"{sum(t['whole'] for t in tries)} of {len(tries)}" + (f" ({', '.join(rest)})" if rest else "")


def llh_sections(doc):
    rows = []
    for weapon, records in doc.get("llhRecords", {}).items():
        llh = (doc.get("whiff") or {}).get(weapon, {}).get("llh", [])
        fight = [t for f in doc["fights"] if f["name"] in ("llh", "llh-w2")
                 for r in f["runs"] for t in r.get("tries", []) if t["weapon"] == weapon]
        if not llh and not fight:
            continue
        presses = ", ".join(f"{p:.2f}" for p in (llh or fight)[0]["presses"])
        rows.append((weapon, [weapon, "→".join(map(_short, records)), f"at {presses} s", _came_out(llh),
                              _came_out(fight)]))
    if not rows:
        return []
    return [("Light-light-heavy at the combo points",
             "J, J, K pressed at the frame data's combo points of the attacks they play: how often the heavy "
             "came out. Whiff: TeachModeScene, no minion in reach, resting between tries until the ShaQi is "
             "back; fight: the llh players' tries over the seeds until they died, 0.5 s apart.",
             ["weapon", "attacks", "presses", "whiff", "fight"], rows)]


def sections(doc):
    return fight_sections(doc) + chain_sections(doc)


def markdown(sections_):
    lines = []
    for title, note, headings, rows in sections_:
        lines += [f"## {title}", "", note, "", "| " + " | ".join(headings) + " |",
                  "|" + "|".join("---" for _ in headings) + "|"]
        lines += ["| " + " | ".join(cells) + " |" for _, cells in rows]
        lines.append("")
    return "\n".join(lines)


def settings(doc):
    return f"fights of {number(doc['seconds'])} s, seeds {', '.join(str(s) for s in doc['seeds'])}"


def compare(before, after):
    """The sections of two reports merged row by row: a cell that changed reads `before → after`; a
    row or a section only one of them has is marked."""
    old = {title: (note, headings, rows) for title, note, headings, rows in sections(before)}
    new = {title: (note, headings, rows) for title, note, headings, rows in sections(after)}
    merged = []
    for title in list(new) + [t for t in old if t not in new]:
        note, headings, rows = new.get(title) or old[title]
        was, now = dict(old.get(title, (0, 0, []))[2]), dict(new.get(title, (0, 0, []))[2])
        out = []
        for key in list(now) + [k for k in was if k not in now]:
            a, b = was.get(key), now.get(key)
            if a is None or b is None:
                side = " (before only)" if b is None else " (after only)"
                cells = list(a or b)
                cells[0] += side
            else:
                cells = [x if x == y else f"{x} → {y}" for x, y in zip(a, b)]
            out.append((key, cells))
        merged.append((title, note, headings, out))
    return merged
