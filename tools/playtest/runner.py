"""One run of the game headless: its script written, the game played, its trace read into figures."""
import json
import os
import re
import shlex
import subprocess
import tempfile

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
    tells whether two builds played the same run."""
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
