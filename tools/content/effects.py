"""Motion and hit effects added to the fighters' templates: speed lines from the weapons, the bone
squash that drives the blur, the wavering scarf and weapon trails, the blur material of the player's
sprites, the hit sparks, and the burst of a ShaQi break.

A template generator hands its finished template to one function here (`player(template)`), so the
effects are kept apart from the moves and the skeleton.
"""

HAND_R = "Body/Torso/ArmR/ForeArm/Hand"
WEAPONS = [HAND_R + "/Weapon1", HAND_R + "/Weapon2"]
SCARF_TIP = "Body/Torso/Scarf/Tail1/Tail2/Tip"
BLUR_MATERIAL = "Player/Blur"


def _find(root, path):
    n = root
    for part in path.split("/"):
        n = next(c for c in n.get("children", []) if c["name"] == part)
    return n


def _walk(n):
    yield n
    for c in n.get("children", []):
        yield from _walk(c)


def _add(n, comp):
    n.setdefault("components", []).append(comp)


def _bone(weapon, path, end_y):
    """A speed-line bone on a weapon: lines run from the grip toward points past the blade's tip."""
    weapon.setdefault("children", []).append({"name": "StickEnd", "position": [0, end_y]})
    _add(weapon, {"type": "Bone", "fields": {"endCenter": path + "/StickEnd", "endOffset": [0.9, 0.9, 0],
                                             "startWidth": 1.6, "endWidth": 0.3}})


def _ribbon(n, amplitude, frequency=6, decay=2, speed=2):
    _add(n, {"type": "RibbonTrailEffect", "fields": {"amplitude": amplitude, "frequency": frequency,
                                                     "decay": decay, "offsetSpeed": speed}})


def player(t):
    """Adds the player's effects to its template (in place) and returns it."""
    for path, end_y in zip(WEAPONS, (-14.0, -14.5)):
        _bone(_find(t, path), path, end_y)
    for path in WEAPONS:
        _ribbon(_find(_find(t, path), "SwingTrail"), 0.35, frequency=9)
    _ribbon(_find(t, SCARF_TIP), 0.6)
    # Every sprite shares the blur material, so the whole figure blurs on a turn and a strike.
    for n in _walk(t):
        for c in n.get("components", []):
            if c["type"] == "Sprite":
                c["fields"]["material"] = BLUR_MATERIAL
    comps = t["components"]
    player_comp = next(c for c in comps if c["type"] == "Player")
    player_comp["fields"]["blurMaterial"] = BLUR_MATERIAL
    # Found by the player at creation: before it in the list.
    at = comps.index(player_comp)
    comps.insert(at, {"type": "BoneEffect", "fields": {}})
    comps.insert(at, {"type": "StickController", "fields": {"bones": WEAPONS}})
    t["children"].append({"name": "HitEffects", "position": [0, 0], "components": [
        {"type": "HitEffects", "fields": {}}]})
    return t


def break_burst(position=(0, 0)):
    """The node of a minion's ShaQi-break burst: ink and pale shards thrown to one side."""
    return {"name": "ImpulseEffect", "position": list(position), "components": [
        {"type": "ParticleEmitter", "fields": {
            "burstCount": 60, "duration": 0.1, "startLifetime": [0.25, 0.6], "startSpeed": [40, 110],
            "startSize": [0.5, 1.6], "startColor": [1, 0.93, 0.82, 1], "spreadAngle": 70, "yaw": 90,
            "gravity": 40, "sizeOverLifetime": [[0, 1], [1, 0.2]],
            "colorOverLifetime": {"colorKeys": [[0, "#ffffff"], [0.5, "#ffb070"], [1, "#a02818"]],
                                  "alphaKeys": [[0, 1], [0.7, 0.8], [1, 0]]},
            "particleShape": "Circle", "sortingLayer": "Effect", "orderInLayer": 30,
            "material": "Sprites/Unlit"}},
        {"type": "ImpulseEffect", "fields": {}}]}
