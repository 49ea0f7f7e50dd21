"""What every content generator shares: it builds its documents as {resource path: JSON value} and
hands them here, which writes them below a resource root or lists them for the build.

    python3 tools/content/GEN.py --out DIR [--manifest FILE]   write DIR/<path>.json for every document
    python3 tools/content/GEN.py --list                        print every <path>.json, one a line

The build runs the generators into its own assets/ folder (the hand-kept files are copied beside
them), so nothing a generator makes is checked in. With --manifest, the files the last run wrote and
this one no longer makes are removed, so a renamed clip leaves nothing stale behind.

A fault in a tuning table (see tuning.py) ends the run with its one-line message and exit code 1,
before anything is written.
"""
import argparse
import os
import sys

import jsonfmt
import tuning


def run(documents, description):
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--out", help="resource root to write into")
    ap.add_argument("--manifest", help="file listing what the last run wrote")
    ap.add_argument("--list", action="store_true", help="print the files this generator writes")
    args = ap.parse_args()
    try:
        files = {path + ".json": doc for path, doc in documents().items()}
    except tuning.TuningError as e:
        sys.stderr.write("error: %s\n" % e)
        return 1
    if args.list:
        sys.stdout.write("".join(f + "\n" for f in files))
        return 0
    if not args.out:
        ap.error("give --out DIR or --list")
    for rel, doc in files.items():
        jsonfmt.write(os.path.join(args.out, rel), doc, touch=True)
    if args.manifest:
        try:
            with open(args.manifest, encoding="utf-8") as f:
                before = [l.strip() for l in f if l.strip()]
        except OSError:
            before = []
        for rel in before:
            if rel not in files and os.path.isfile(os.path.join(args.out, rel)):
                os.remove(os.path.join(args.out, rel))
        os.makedirs(os.path.dirname(os.path.abspath(args.manifest)), exist_ok=True)
        with open(args.manifest, "w", encoding="utf-8") as f:
            f.write("".join(r + "\n" for r in files))
    return 0
