"""Reads the hand-kept tuning tables of tools/content/tuning/: the numbers a balance change touches
(weapon bases, combos, attack timings and blows, the fighters' own numbers, where minions appear),
kept apart from the art so that such a change is a small diff of its own.

A table is JSON with comments: `//` to the end of a line, outside strings. Every field a generator
reads is checked as it is read, and every field it does not read is an error, so a typo never
passes for a default. A fault stops the generator (and so the build) with one line naming the table
and the field:

    tools/content/tuning/player.json: weapons.Weapon1.attacks.Light1.addedDamage: missing (a whole number)
"""
import json
import os
import re

DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tuning")
_MISSING = object()


class TuningError(Exception):
    pass


def strip_comments(text):
    """`text` with every `//` comment blanked out; strings are kept whole and every character keeps
    its line and column, so the parser's positions still point into the file."""
    out = []
    i, n = 0, len(text)
    in_string = False
    while i < n:
        c = text[i]
        if in_string:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


class _Pairs(list):
    """An object as the parser read it, duplicate keys included."""


def load(name, directory=None):
    """The table `name` (tuning/<name>.json) as a Rec."""
    path = os.path.join(directory or DIR, name + ".json")
    label = "tools/content/tuning/%s.json" % name
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise TuningError("%s: cannot be read (%s)" % (label, e.strerror))
    plain = strip_comments(text)
    try:
        raw = json.loads(plain, object_pairs_hook=_Pairs)
    except json.JSONDecodeError as e:
        keys = re.findall(r'"((?:[^"\\]|\\.)*)"\s*:', plain[:e.pos])
        after = ' (after "%s")' % keys[-1] if keys else ""
        raise TuningError("%s:%d:%d%s: %s" % (label, e.lineno, e.colno, after, e.msg))
    table = _Table(label)
    value = table.convert(raw, [])
    if not isinstance(value, dict):
        raise TuningError("%s: the table is not an object" % label)
    return table.rec(value, [])


def _dotted(path):
    s = ""
    for p in path:
        s += "[%d]" % p if isinstance(p, int) else ("." if s else "") + p
    return s


class _Table:
    def __init__(self, label):
        self.label = label
        self.recs = {}  # path: Rec, so that every read of one object is counted in one place

    def fail(self, path, message):
        raise TuningError("%s: %s: %s" % (self.label, _dotted(path), message))

    def convert(self, v, path):
        if isinstance(v, _Pairs):
            d = {}
            for k, x in v:
                if k in d:
                    self.fail(path + [k], "given twice")
                d[k] = self.convert(x, path + [k])
            return d
        if isinstance(v, list):
            return [self.convert(x, path + [i]) for i, x in enumerate(v)]
        return v

    def rec(self, d, path):
        key = tuple(path)
        if key not in self.recs:
            self.recs[key] = Rec(self, d, path)
        return self.recs[key]


def _show(v):
    return json.dumps(v, ensure_ascii=False)


def _is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


class Rec:
    """One object of a table. Its getters check the field and mark it read; `finish` on the table's
    root then reports whatever was never read."""

    def __init__(self, table, d, path):
        self._t, self._d, self.path = table, d, path
        self._read = set()

    def fail(self, key, message):
        self._t.fail(self.path + ([key] if key is not None else []), message)

    def _get(self, key, default, what):
        """(given, value) of field `key`; a missing field without a default fails."""
        self._read.add(key)
        if key in self._d:
            return True, self._d[key]
        if default is _MISSING:
            self.fail(key, "missing (%s)" % what)
        return False, default

    def keys(self):
        return list(self._d)

    def number(self, key, default=_MISSING, low=None, high=None, above=None):
        given, v = self._get(key, default, "a number")
        return self.check_number(key, v, low, high, above) if given else v

    def check_number(self, key, v, low=None, high=None, above=None, what="a number"):
        if not _is_number(v):
            self.fail(key, "%s is not %s" % (_show(v), what))
        if low is not None and v < low:
            self.fail(key, "%s is below %s" % (_show(v), low))
        if high is not None and v > high:
            self.fail(key, "%s is above %s" % (_show(v), high))
        if above is not None and v <= above:
            self.fail(key, "%s is not above %s" % (_show(v), above))
        return v

    def whole(self, key, default=_MISSING, low=None):
        given, v = self._get(key, default, "a whole number")
        if not given:
            return v
        if not isinstance(v, int) or isinstance(v, bool):
            self.fail(key, "%s is not a whole number" % _show(v))
        return self.check_number(key, v, low)

    def flag(self, key, default=_MISSING):
        given, v = self._get(key, default, "true or false")
        if given and not isinstance(v, bool):
            self.fail(key, "%s is not true or false" % _show(v))
        return v

    def choice(self, key, choices):
        _, v = self._get(key, _MISSING, "one of " + ", ".join(choices))
        if v not in choices:
            self.fail(key, "%s is not one of %s" % (_show(v), ", ".join(choices)))
        return v

    def vector(self, key, n, default=_MISSING):
        given, v = self._get(key, default, "%d numbers" % n)
        if given and not (isinstance(v, list) and len(v) == n and all(_is_number(x) for x in v)):
            self.fail(key, "%s is not a list of %d numbers" % (_show(v), n))
        return v

    def names(self, key):
        """A list of names (strings), at least one."""
        _, v = self._get(key, _MISSING, "a list of names")
        if not (isinstance(v, list) and v and all(isinstance(x, str) for x in v)):
            self.fail(key, "%s is not a list of names" % _show(v))
        return v

    def list(self, key):
        """A list with at least one entry; the caller checks the entries."""
        _, v = self._get(key, _MISSING, "a list")
        if not (isinstance(v, list) and v):
            self.fail(key, "%s is not a list with entries" % _show(v))
        return v

    def rec(self, key):
        _, v = self._get(key, _MISSING, "an object")
        if not isinstance(v, dict):
            self.fail(key, "%s is not an object" % _show(v))
        return self._t.rec(v, self.path + [key])

    def finish(self):
        """Fails on the first field that no getter read: a typo, or something the art does not have."""
        for r in self._t.recs.values():
            for k in r._d:
                if k not in r._read:
                    r.fail(k, "not a field the generator reads (a typo, or a name the art does not have?)")
