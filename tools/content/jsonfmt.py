#!/usr/bin/env python3
"""The one JSON layout of the game's data, generated or hand-kept, so that a diff shows what changed.

A value goes on one line when it fits in WIDTH columns; an array of plain values (numbers, strings,
booleans) always does, however long; an array of short arrays (points, curve keys) is packed
several to a line. Everything else is broken one entry per line, indented by one space per level.
Keys keep their order and numbers are written exactly as Python's json module writes them, so a
reformat never changes a value.

    python3 tools/content/jsonfmt.py FILE_OR_DIR...           rewrite the files in this layout
    python3 tools/content/jsonfmt.py --check FILE_OR_DIR...   list the files that break an array of
                                                              plain values over lines; exit 1 if any

A hand-kept file may keep a layout of its own (the sound recipes put one voice on a line); what the
check holds every file to is only the rule that matters most for reading: no array of plain values
spread over several lines.
"""
import json
import os
import sys

WIDTH = 110
INDENT = " "


def _scalar(v):
    return not isinstance(v, (dict, list))


def _flat(v):
    """The value written on one line."""
    if isinstance(v, dict):
        return "{" + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + _flat(x) for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(_flat(x) for x in v) + "]"
    return json.dumps(v, ensure_ascii=False)


def _format(v, col, depth, out):
    """Appends `v` to `out`; `col` is the column the value starts at."""
    flat = _flat(v)
    if _scalar(v) or col + len(flat) <= WIDTH or (isinstance(v, list) and all(_scalar(x) for x in v)):
        out.append(flat)
        return
    pad = INDENT * (depth + 1)
    if isinstance(v, list) and all(isinstance(x, list) and all(_scalar(y) for y in x) for x in v):
        # Rows of short arrays: as many to a line as fit.
        lines, line = [], ""
        for x in (_flat(x) for x in v):
            if line and len(pad) + len(line) + 2 + len(x) > WIDTH:
                lines.append(line + ",")
                line = x
            else:
                line = line + ", " + x if line else x
        lines.append(line)
        out.append("[\n" + "\n".join(pad + l for l in lines) + "\n" + INDENT * depth + "]")
        return
    out.append("{\n" if isinstance(v, dict) else "[\n")
    items = list(v.items()) if isinstance(v, dict) else [(None, x) for x in v]
    for i, (k, x) in enumerate(items):
        head = pad + ("" if k is None else json.dumps(k, ensure_ascii=False) + ": ")
        out.append(head)
        _format(x, len(head), depth + 1, out)
        out.append(",\n" if i + 1 < len(items) else "\n")
    out.append(INDENT * depth + ("}" if isinstance(v, dict) else "]"))


def dumps(doc):
    out = []
    _format(doc, 0, 0, out)
    return "".join(out) + "\n"


def write(path, doc, touch=False):
    """Writes `doc` to `path` (making its folder). A file that already says the same is left alone,
    or with `touch` only given a new time, for a build that goes by times."""
    text = dumps(doc)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                if touch:
                    os.utime(path)
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def broken_arrays(text):
    """Line numbers where an array of plain values starts that does not end on the same line."""
    found = []
    stack = []  # per open bracket: [is array, line, holds only plain values]
    line, i, n = 1, 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            i += 1
            while i < n and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif c == "\n":
            line += 1
        elif c in "[{":
            if stack:
                stack[-1][2] = False
            stack.append([c == "[", line, True])
        elif c in "]}":
            is_array, start, plain = stack.pop()
            if is_array and plain and start != line:
                found.append(start)
        i += 1
    return found


def _files(args):
    for a in args:
        if os.path.isdir(a):
            for d, _, names in sorted(os.walk(a)):
                for n in sorted(names):
                    if n.endswith(".json"):
                        yield os.path.join(d, n)
        else:
            yield a


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    bad = 0
    for path in _files(args):
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            doc = json.loads(text)
        except (OSError, ValueError) as e:
            print("%s: %s" % (path, e), file=sys.stderr)
            bad += 1
            continue
        if check:
            lines = broken_arrays(text)
            if lines:
                print("%s:%d: an array of plain values spread over lines (%d in all); "
                      "python3 tools/content/jsonfmt.py %s lays it out" % (path, lines[0], len(lines), path))
                bad += 1
        elif dumps(doc) != text:
            write(path, doc)
            print("formatted " + path)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
