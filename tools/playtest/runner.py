"""One run of the game headless: its script written, the game played, its trace read into figures."""
import json
import os
import re
import shlex
import subprocess
import tempfile

import strategies
import traces


class RunError(Exception):
    pass


def command(job, script_path, trace_path):
    args = [job["shaqi"], "--headless", "--scene", job["scene"], "--seconds", f"{job['seconds']:g}",
            "--seed", str(job["seed"]), "--trace", trace_path]
    if job.get("bot") is not None:
        args += ["--bot", "--bot-skill", f"{job['bot']:g}"]
    else:
        args += ["--input", script_path]
    return args


def run(job):
    """Plays `job` (a dict, see __main__.plan) and returns its figures, with the summary hash that
    tells whether two builds played the same run. A job that goes to the wall after its first kill
    is played twice: once to find the kill, then with the walk from there (the run is the same up to
    the kill, so the kill comes at the same frame)."""
    if not job.get("thenWall"):
        return play(job)
    probe = play(dict(job, id=job["id"] + "-probe", seconds=min(job["seconds"], PROBE_SECONDS)))
    if probe["firstKill"] is None:
        return dict(play(job), wallFrom=None)
    kill = round(probe["startedAt"] + probe["firstKill"], 4)
    script = strategies.Script()
    script.events = [(e["t"], e["key"], e["down"]) for e in job["script"]["events"]]
    walk = strategies.then_wall(script, kill, job["seconds"])
    return dict(play(dict(job, script=walk.to_json(job["seconds"]))), wallFrom=probe["firstKill"])


PROBE_SECONDS = 60.0


def play(job):
    keep = job.get("keep")
    with tempfile.TemporaryDirectory(prefix="shaqi-playtest-") as tmp:
        base = os.path.join(keep or tmp, job["id"].replace("/", "-"))
        script_path, trace_path = base + ".script.json", base + ".jsonl"
        if job.get("bot") is None:
            with open(script_path, "w", encoding="utf-8") as f:
                json.dump(job["script"], f)
        args = command(job, script_path, trace_path)
        with open(base + ".err", "w", encoding="utf-8") as err:
            p = subprocess.run(args, stdout=subprocess.PIPE, stderr=err, text=True)
        if p.returncode != 0:
            with open(base + ".err", encoding="utf-8", errors="replace") as err:
                tail = [l for l in err.read().splitlines() if not l.startswith("[info]")][-8:]
            raise RunError(f"{job['id']}: the game ended with exit code {p.returncode}: {shlex.join(args)}\n  "
                           + "\n  ".join(tail))
        m = re.search(r"^summary: frames=(\d+) scene=(\S+) hash=(\S+)", p.stdout, re.M)
        tries = [traces.Try.from_json(t) for t in job.get("tries", [])]
        try:
            figures = traces.analyse(trace_path, job["scene"], tries, job.get("heavyCosts"), job.get("chains"))
        except ValueError as e:
            raise RunError(f"{job['id']}: {e} ({shlex.join(args)})") from None
        if not keep:
            os.remove(trace_path)
    figures.update(seed=job["seed"], hash=m.group(3) if m else None)
    if keep:
        figures["command"] = shlex.join(args)
    return figures
