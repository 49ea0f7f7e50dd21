"""tools/playtest: plays the endless fight headless as new players play it (idle, mashing, combos at
the frame data's combo points, guarding, dodging, random presses...) and the bot at four skills,
over a few seeds, and prints what happened as Markdown tables; with the light chains a press rhythm
gets, on a whiff and on a hit.

    python3 tools/playtest                      # the full run, from build/release
    python3 tools/playtest --quick              # a smoke run, a few seconds a fight
    python3 tools/playtest --only llh,chains -j 6 --json after.json
    python3 tools/playtest --compare before.json after.json
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import moves as movedata  # noqa: E402
import report  # noqa: E402
import runner  # noqa: E402
import strategies  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FIGHT_SCENE, WHIFF_SCENE = "EndlessModeScene", "TeachModeScene"
RHYTHM = (0.25, 0.30, 0.35)
FULL = dict(seconds=300.0, seeds=[1, 2, 3], sweep=[round(0.10 + 0.01 * i, 2) for i in range(51)], llh_whiff=10,
            hit_seconds=60.0)
QUICK = dict(seconds=6.0, seeds=[1], sweep=list(RHYTHM), llh_whiff=2, hit_seconds=6.0)
CHAINS = "chains"


def parse(argv):
    p = argparse.ArgumentParser(prog="tools/playtest", description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--shaqi", default=os.path.join(ROOT, "build", "release", "shaqi"),
                   help="the game to play (default: build/release/shaqi)")
    p.add_argument("-j", "--jobs", type=int, default=min(4, os.cpu_count() or 1), help="runs at once (default 4)")
    p.add_argument("--seeds", help="comma-separated seeds (default 1,2,3; --quick: 1)")
    p.add_argument("--seconds", type=float, help="each fight's length in seconds (default 300; --quick: 6)")
    p.add_argument("--quick", action="store_true", help="a smoke run: one seed, short fights, few tries")
    p.add_argument("--only", help=f"comma-separated players to run (see --list), and/or '{CHAINS}' for the "
                   "light chains")
    p.add_argument("--json", metavar="FILE", help="also write every figure as JSON, for --compare")
    p.add_argument("--keep", metavar="DIR", help="keep the scripts, traces and error outputs there")
    p.add_argument("--list", action="store_true", help="name the players and exit")
    p.add_argument("--compare", nargs=2, metavar=("BEFORE", "AFTER"),
                   help="print two --json outputs side by side and exit (plays nothing)")
    args = p.parse_args(argv)
    if args.jobs < 1:
        p.error("-j must be at least 1")
    base = QUICK if args.quick else FULL
    args.settings = dict(base)
    if args.seconds is not None:
        if not 1 <= args.seconds <= 3600:
            p.error("--seconds must lie within 1..3600")
        args.settings["seconds"] = args.seconds
    if args.seeds is not None:
        try:
            args.settings["seeds"] = [int(s) for s in args.seeds.split(",")]
        except ValueError:
            p.error(f"--seeds takes whole numbers separated by commas, not {args.seeds!r}")
        if not args.settings["seeds"] or min(args.settings["seeds"]) < 0:
            p.error("--seeds takes whole numbers from 0")
    return p, args


def plan(args, moves):
    """Every run to make, as the jobs runner.run plays."""
    settings, jobs = args.settings, []
    players = strategies.fights(moves)
    wanted = set(args.only.split(",")) if args.only else None
    if wanted:
        unknown = wanted - {f["name"] for f in players} - {CHAINS}
        if unknown:
            raise ValueError(f"--only: no player named {', '.join(sorted(unknown))} "
                             f"(players: {', '.join(f['name'] for f in players)}; and '{CHAINS}')")
    costs = {w: moves.heavy_cost(w) for w in moves.weapons()}
    common = dict(shaqi=args.shaqi, keep=args.keep, heavyCosts=costs)
    for f in players:
        if wanted and f["name"] not in wanted:
            continue
        for seed in settings["seeds"]:
            job = dict(common, id=f"fight/{f['name']}/{seed}", scene=FIGHT_SCENE, seconds=settings["seconds"],
                       seed=seed, bot=f.get("bot"), thenWall=f.get("thenWall", False))
            if "build" in f:
                s = f["build"](settings["seconds"], seed)
                job.update(script=s.to_json(settings["seconds"]), tries=[t.to_json() for t in s.tries])
            jobs.append(job)
    if wanted and CHAINS not in wanted:
        return jobs
    for weapon in moves.weapons():
        s = strategies.Script()
        start = strategies.draw(s, moves, weapon)
        t = strategies.rhythm_tries(moves, weapon, settings["sweep"], s, start, turn=True)
        t = strategies.combo_point_tries(moves, weapon, "001", s, t, float("inf"), settings["llh_whiff"], turn=True)
        jobs.append(dict(common, id=f"whiff/{weapon}", scene=WHIFF_SCENE, seconds=round(t + 0.5, 2),
                         seed=settings["seeds"][0], script=s.to_json(t + 0.5),
                         tries=[x.to_json() for x in s.tries]))
        # On a hit: a steady rhythm keeps the minion flinching, so that chains begin on a hit.
        for d in RHYTHM:
            for seed in settings["seeds"]:
                s = strategies.Script()
                start = strategies.draw(s, moves, weapon)
                strategies.mash("j", 1 / d, settings["hit_seconds"], start, s)
                jobs.append(dict(common, id=f"hit/{weapon}/{d:.2f}/{seed}", scene=FIGHT_SCENE,
                                 seconds=settings["hit_seconds"], seed=seed, script=s.to_json(settings["hit_seconds"]),
                                 chains=moves.light_chain(weapon), period=d))
    return jobs


def play(jobs, workers):
    results, done, t0 = {}, 0, time.monotonic()
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        futures = {pool.submit(runner.run, job): job for job in jobs}
        try:
            for fut in concurrent.futures.as_completed(futures):
                job = futures[fut]
                results[job["id"]] = fut.result()
                done += 1
                print(f"[{done}/{len(jobs)}] {job['id']} ({time.monotonic() - t0:.0f} s)", file=sys.stderr, flush=True)
        except runner.RunError:
            for f in futures:
                f.cancel()
            raise
    return results


def assemble(args, moves, jobs, results, wall):
    settings = args.settings
    doc = {"tool": "tools/playtest", "format": 1, "shaqi": os.path.abspath(args.shaqi), "source": source(),
           "quick": args.quick, "seconds": settings["seconds"], "seeds": settings["seeds"],
           "rhythm": list(RHYTHM), "jobs": args.jobs, "wallSeconds": round(wall, 1),
           "lightRecords": {w: moves.light_chain(w) for w in moves.weapons()},
           "llhRecords": {w: moves.chain(w, "001") for w in moves.weapons()}, "fights": []}
    by_id = {j["id"]: j for j in jobs}
    for f in strategies.fights(moves):
        runs = [results[i] for i in sorted(results) if i.startswith(f"fight/{f['name']}/")]
        if runs:
            runs.sort(key=lambda r: r["seed"])
            doc["fights"].append({"name": f["name"], "does": f["does"], "lightMasher": f.get("lightMasher", False),
                                  "summary": report.summarise(runs), "runs": runs})
    for weapon in moves.weapons():
        w = results.get(f"whiff/{weapon}")
        if w is None:
            continue
        tries = w.get("tries", [])
        doc.setdefault("whiff", {})[weapon] = {
            "scene": WHIFF_SCENE, "seconds": by_id[f"whiff/{weapon}"]["seconds"],
            "records": doc["lightRecords"][weapon], "llh_records": doc["llhRecords"][weapon],
            "rhythm": [t for t in tries if "period" in t], "llh": [t for t in tries if "presses" in t]}
    for job in jobs:
        if job["id"].startswith("hit/"):
            weapon = job["id"].split("/")[1]
            doc.setdefault("hit", {}).setdefault(weapon, []).extend(
                dict(c, period=job["period"], seed=job["seed"]) for c in results[job["id"]]["chains"])
    return doc


def source():
    try:
        p = subprocess.run(["git", "-C", ROOT, "describe", "--always", "--dirty"], capture_output=True, text=True)
        return p.stdout.strip() or None
    except OSError:
        return None


def main(argv=None):
    parser, args = parse(argv)
    if args.compare:
        docs = []
        for path in args.compare:
            try:
                with open(path, encoding="utf-8") as f:
                    doc = json.load(f)
            except (OSError, ValueError) as e:
                parser.error(f"--compare: cannot read {path}: {e}")
            if not isinstance(doc, dict) or doc.get("tool") != "tools/playtest":
                parser.error(f"--compare: {path} is not what tools/playtest --json writes")
            docs.append(doc)
        a, b = docs
        print(f"# tools/playtest: {a.get('source')} → {b.get('source')}; {report.settings(a)}"
              + ("" if report.settings(a) == report.settings(b) else f" → {report.settings(b)}") + "\n")
        print(report.markdown(report.compare(*docs)))
        return 0
    if not os.access(args.shaqi, os.X_OK):
        parser.error(f"no game at {args.shaqi} (build it: cmake --preset release && cmake --build --preset release)")
    if args.keep and not os.path.isdir(args.keep):
        parser.error(f"--keep: {args.keep} is not a folder")
    if args.json and not os.path.isdir(os.path.dirname(os.path.abspath(args.json))):
        parser.error(f"--json: no folder for {args.json}")
    try:
        moves = movedata.load(args.shaqi)
    except RuntimeError as e:
        print(f"tools/playtest: {e}", file=sys.stderr)
        return 1
    if args.list:
        for f in strategies.fights(moves):
            print(f"{f['name']:12} {f['does']}")
        print(f"{CHAINS:12} light chains by press rhythm and light-light-heavy, on a whiff and in the fight")
        return 0
    try:
        jobs = plan(args, moves)
    except ValueError as e:
        parser.error(str(e))
    t0 = time.monotonic()
    try:
        results = play(jobs, args.jobs)
    except runner.RunError as e:
        print(f"tools/playtest: {e}", file=sys.stderr)
        return 1
    doc = assemble(args, moves, jobs, results, time.monotonic() - t0)
    if args.json:
        # Whole or not at all, like the game's own outputs: a half-written file would spoil a comparison.
        partial = args.json + ".partial"
        try:
            with open(partial, "w", encoding="utf-8") as f:
                json.dump(doc, f, ensure_ascii=False, indent=1)
            os.replace(partial, args.json)
        except OSError as e:
            print(f"tools/playtest: --json: {e}", file=sys.stderr)
            return 1
    print(f"# tools/playtest: {doc['source']}, {doc['shaqi']}: {report.settings(doc)}; {len(jobs)} runs in "
          f"{doc['wallSeconds']:g} s (-j {args.jobs})\n")
    print(report.markdown(report.sections(doc)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
