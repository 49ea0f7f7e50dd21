#!/usr/bin/env python3
"""Writes the two fight levels ("TeachModeScene", "EndlessModeScene"), their dusk backdrops
("Level/Backdrop/...") and the level props. The build runs it into its own assets/ folder (see
output.py): python3 tools/content/levels.py --out build/dev/assets

World units: the player is about 16.6 tall with its root 12 above the soles; the camera shows 60
units of height. Solid level geometry is static BoxShapes on the "Ground" and "Wall" layers. Where
the endless arena's walls stand and where the fighters and the spawner are is tuning, kept in
tuning/spawner.json.
"""
import random

import output
import tuning

PLAYER_LIFT = 12.0
ORTHO = 30.0
HALF_W = ORTHO * 16 / 9

SKY = [(0.0, "#15142e"), (0.35, "#3b2a58"), (0.62, "#8e4868"), (0.82, "#e07f5a"), (1.0, "#f6c48a")]
SUN = "#ffd7a1"
FAR = "#7a4f72"
MID = "#523656"
NEAR = "#33233c"
TREES = "#211828"
GROUND = "#2a2031"
GROUND_EDGE = "#4d394f"
RIM = "#a3778c"
GRASS = "#0d0a10"
MARGIN = 1.0  # world units kept drawn under a nearer layer's edge
LOOK_AHEAD = 20.0  # the camera leads a player who has no foe by this much
SHAKE = 3.0  # the farthest a hit's shake moves the view, with room to spare
JUMP_RISE = 17.0  # how far the camera rises over a floor in a jump


DOCS = {}  # resource path: document


def write_json(rel, doc):
    DOCS[rel] = doc


def r2(v):
    return round(v, 2)


def sprite(shape, size, color, layer="BackGround", order=0, pivot=(0.5, 0.5), unlit=True, **extra):
    f = {"shape": shape, "size": [r2(size[0]), r2(size[1])], "pivot": list(pivot), "color": color,
         "sortingLayer": layer, "orderInLayer": order}
    if unlit:
        f["unlit"] = True
    f.update(extra)
    return {"type": "Sprite", "fields": f}


def poly(points, color, layer="BackGround", order=0, unlit=True):
    f = {"shape": "Polygon", "points": [[r2(x), r2(y)] for x, y in points], "color": color,
         "sortingLayer": layer, "orderInLayer": order}
    if unlit:
        f["unlit"] = True
    return {"type": "Sprite", "fields": f}


def node(name, pos=(0, 0), comps=(), children=(), **extra):
    n = {"name": name}
    n.update(extra)
    n["position"] = [r2(pos[0]), r2(pos[1])] + ([pos[2]] if len(pos) > 2 else [])
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def parallax(name, factor, children):
    return node(name, comps=[{"type": "ParallaxLayer", "fields": {"factor": list(factor)}}], children=children)


# --- backdrop --------------------------------------------------------------------------------------

def sky_layer(rng, hidden):
    """`hidden`: the height (camera-relative) below which the far mountains always hide the sky."""
    grad = {"colorKeys": [[t, c] for t, c in SKY], "alphaKeys": [[0, 1], [1, 1]]}
    kids = [node("Gradient", comps=[{"type": "LineStrip", "fields": {
        "positions": [[0, 48], [0, 20], [0, 4], [0, -8], [0, -22]], "useWorldSpace": False,
        "startWidth": 400, "endWidth": 400, "colorGradient": grad, "sortingLayer": "BackGround",
        "orderInLayer": 0, "unlit": True, **crop_below(hidden, 400)}}]),
        # Below the horizon band the gradient holds its last colour.
        node("Low", (0, -60), comps=[sprite("Rectangle", (400, 76), SKY[-1][1], order=0)])]
    # The sun low over the mountains, with a soft glow; what the mountains always hide is cut off.
    for i, (size, alpha) in enumerate([(44, 0.08), (30, 0.14), (20, 0.25)]):
        kids.append(node("Glow%d" % i, (18, -2), comps=[sprite("Circle", (size, size), SUN + "%02x" % int(alpha * 255),
                                                               order=1 + i, **crop_below(hidden + 2, size))]))
    kids.append(node("Sun", (18, -2), comps=[sprite("Circle", (11, 11), SUN, order=5)]))
    # A few stars where the sky is darkest.
    for i in range(26):
        x, y = rng.uniform(-70, 70), rng.uniform(18, 32)
        s = rng.uniform(0.25, 0.5)
        kids.append(node("Star%d" % i, (x, y), comps=[sprite("Circle", (s, s), "#fff2e0%02x" % rng.randint(90, 200),
                                                             order=1)]))
    return parallax("Sky", (1, 1), kids)


def crop_below(y, size):
    """A crop keeping what stands above local height `y` of a drawable `size` across."""
    return {"crop": [-size, r2(y), 2 * size, 2 * size]}


def ridge(rng, name, x0, x1, base, height, step, color, order, jag=0.35, depth=120):
    """A mountain range as overlapping peaks standing on `base` over a band reaching `depth` below it
    (no further than the nearer layers leave in view: what they hide is only drawn over). Each peak
    carries the band only up to where the next one begins, so the band is drawn once."""
    peaks = []
    x = x0
    while x < x1:
        w = rng.uniform(step * 0.7, step * 1.4)
        h = height * rng.uniform(0.55, 1.0)
        cx = x + w / 2
        lean = rng.uniform(-jag, jag) * w * 0.3
        peaks.append((x - w * 0.15, x + w * 1.15,
                      [(cx + lean + w * 0.12, base + h * 0.92), (cx + lean, base + h), (cx + lean - w * 0.1, base + h * 0.95)]))
        x += w * rng.uniform(0.55, 0.85)
    kids = []
    for i, (left, right, top) in enumerate(peaks):
        upto = peaks[i + 1][0] if i + 1 < len(peaks) else right
        if not left < upto <= right or (i + 1 == len(peaks) and right < max(p[1] for p in peaks)):
            raise ValueError("%s: the peaks leave a gap in the band" % name)
        if upto < right:
            # A fan about the corner where the band ends under the peak: it sees every other point.
            # Not convex, so the peak must stay unlit (the renderer cuts lit shapes as convex ones).
            pts = [(upto, base), (right, base)] + top + [(left, base), (left, base - depth), (upto, base - depth)]
        else:
            pts = [(left, base - depth), (right, base - depth), (right, base)] + top + [(left, base)]
        kids.append(node("%s%d" % (name, i), comps=[poly(pts, color, order=order)]))
    return kids


def pine(name, x, base, h, color, order, layer="BackGround", unlit=True):
    w = h * 0.42
    parts = [node("Trunk", comps=[poly([(-w * 0.06, 0), (w * 0.06, 0), (w * 0.05, h * 0.5), (-w * 0.05, h * 0.5)],
                                       color, layer, order, unlit)])]
    for k, (y0, y1, ww) in enumerate([(0.18, 0.55, 1.0), (0.4, 0.78, 0.75), (0.62, 1.0, 0.48)]):
        parts.append(node("Tier%d" % k, comps=[poly([(-w * ww / 2, h * y0), (w * ww / 2, h * y0), (0.05 * w, h * y1),
                                                      (-0.05 * w, h * y1)], color, layer, order, unlit)]))
    return node(name, (x, base), children=parts)


def pagoda(name, x, base, h, color, order):
    """A tiered tower: walls and up-turned roofs, read as a silhouette."""
    w = h * 0.45
    kids = []
    y = 0
    tiers = 3
    for k in range(tiers):
        tw = w * (1 - 0.18 * k)
        th = h / tiers * 0.55
        kids.append(node("Wall%d" % k, comps=[poly([(-tw * 0.36, y), (tw * 0.36, y), (tw * 0.36, y + th), (-tw * 0.36, y + th)],
                                                   color, order=order)]))
        y += th
        rh = h / tiers * 0.3
        kids.append(node("Roof%d" % k, comps=[poly([(-tw * 0.75, y + rh * 0.25), (-tw * 0.62, y), (tw * 0.62, y),
                                                    (tw * 0.75, y + rh * 0.25), (tw * 0.2, y + rh), (-tw * 0.2, y + rh)],
                                                   color, order=order)]))
        y += rh * 0.8
    kids.append(node("Spire", comps=[poly([(-0.35, y), (0.35, y), (0.1, y + h * 0.16), (-0.1, y + h * 0.16)], color,
                                          order=order)]))
    return node(name, (x, base), children=kids)


def house(name, x, base, w, h, color, order):
    return node(name, (x, base), children=[
        node("Wall", comps=[poly([(-w / 2, 0), (w / 2, 0), (w / 2, h), (-w / 2, h)], color, order=order)]),
        node("Roof", comps=[poly([(-w * 0.68, h), (w * 0.68, h), (w * 0.5, h + h * 0.55), (-w * 0.5, h + h * 0.55)],
                                 color, order=order)]),
        node("Ridge", comps=[poly([(-w * 0.75, h + h * 0.62), (-w * 0.5, h + h * 0.5), (w * 0.5, h + h * 0.5),
                                   (w * 0.75, h + h * 0.62)], color, order=order)]),
    ])


def backdrop(name, seed, span, vspan):
    """`span`/`vspan`: how far the camera travels from where it starts, horizontally and vertically."""
    rng = random.Random(seed)

    def cover(f):
        return (1 - f) * span[0] - HALF_W - 30, (1 - f) * span[1] + HALF_W + 30

    def hidden(top, near_f, f):
        """The highest line of a layer of vertical factor `f` that an opaque layer of factor `near_f`
        standing up to `top` always covers, less a margin for the frame the layers lag the camera."""
        return top - (f - near_f) * max(vspan[1], 0) - MARGIN

    # Each layer is drawn down to where the nearer one always covers it: the far mountains' band
    # stands at -6, the middle one's at -10, the village's hill at -14.
    layers = [sky_layer(rng, hidden(-6, 0.97, 1))]
    a, b = cover(0.93)
    layers.append(parallax("FarMountains", (0.93, 0.97), ridge(rng, "Peak", a, b, -6, 26, 34, FAR, 10,
                                                               depth=-6 - hidden(-10, 0.94, 0.97))))
    a, b = cover(0.82)
    mid = ridge(rng, "Peak", a, b, -10, 20, 26, MID, 20, jag=0.6, depth=-10 - hidden(-14, 0.9, 0.94))
    mist = {"colorKeys": [[0, "#d08a86"], [1, "#d08a86"]], "alphaKeys": [[0, 0], [0.5, 0.28], [1, 0]]}
    mid.append(node("Mist", comps=[{"type": "LineStrip", "fields": {
        "positions": [[(a + b) / 2, -2], [(a + b) / 2, -9], [(a + b) / 2, -16]], "useWorldSpace": False,
        "startWidth": b - a + 80, "endWidth": b - a + 80, "colorGradient": mist, "sortingLayer": "BackGround",
        "orderInLayer": 21, "unlit": True}}]))
    layers.append(parallax("MidMountains", (0.82, 0.94), mid))
    a, b = cover(0.6)
    near = [node("Hill", comps=[poly([(a - 40, -30), (b + 40, -30), (b + 40, -14), (a - 40, -14)], NEAR, order=30)])]
    x = a
    i = 0
    while x < b:
        kind = rng.random()
        if kind < 0.12:
            near.append(pagoda("Pagoda%d" % i, x, -14.5, rng.uniform(20, 26), NEAR, 30))
            x += rng.uniform(22, 30)
        elif kind < 0.45:
            near.append(house("House%d" % i, x, -14.5, rng.uniform(7, 11), rng.uniform(3.5, 5), NEAR, 30))
            x += rng.uniform(9, 14)
        else:
            near.append(pine("Pine%d" % i, x, -14.8, rng.uniform(8, 15), NEAR, 30))
            x += rng.uniform(4, 9)
        i += 1
    layers.append(parallax("Village", (0.6, 0.9), near))
    a, b = cover(0.32)
    trees = [node("Bank", comps=[poly([(a - 40, -140), (b + 40, -140), (b + 40, -17), (a - 40, -17)], TREES, order=40)])]
    x = a
    i = 0
    while x < b:
        trees.append(pine("Pine%d" % i, x, -17.5, rng.uniform(12, 24), TREES, 40))
        x += rng.uniform(6, 18)
        i += 1
    layers.append(parallax("TreeLine", (0.32, 0.85), trees))
    # Drifting embers, slow and sparse: they live in the world, so they also tell the camera's motion.
    emitters = []
    for k in range(3):
        emitters.append(node("Embers%d" % k, (-40 + 40 * k, -26), comps=[{"type": "ParticleEmitter", "fields": {
            "playOnStart": True, "looping": True, "duration": 4, "rateOverTime": 1.2, "startLifetime": [6, 9],
            "startSpeed": [1.5, 3.5], "startSize": [0.25, 0.5], "startColor": "#ffb36b", "spreadAngle": 70,
            "yaw": 0, "gravity": -0.6, "sizeOverLifetime": [[0, 1], [1, 0.2]],
            "colorOverLifetime": {"colorKeys": [[0, "#ffc27a"], [1, "#ff6a3a"]], "alphaKeys": [[0, 0], [0.2, 0.9], [1, 0]]},
            "particleShape": "Circle", "sortingLayer": "Effect", "orderInLayer": 5, "unlit": True}}]))
    layers.append(parallax("Embers", (1, 1), emitters))
    write_json("Level/Backdrop/" + name, node(name, children=layers))
    return "Level/Backdrop/" + name


# --- level geometry --------------------------------------------------------------------------------

def camera_reach(left_face, right_face):
    """The camera's x range over a floor between two walls' inner faces: a player against a wall,
    facing it with no foe, is led past it by the look-ahead, and a shake takes the view a little
    further. The level and its backdrop are drawn out to this range and half a view beyond."""
    return left_face - LOOK_AHEAD - SHAKE, right_face + LOOK_AHEAD + SHAKE


def travel(reach, start, low, high):
    """The backdrop's span and vspan: how far the camera goes from `start` over the x `reach`,
    between camera heights `low` and `high`."""
    return (reach[0] - start[0], reach[1] - start[0]), (low - start[1] - SHAKE, high - start[1] + SHAKE)


def ground(name, x0, x1, top, bottom, rng, layer="Ground", grass=True):
    w, h = x1 - x0, top - bottom
    kids = [node("Edge", (0, h / 2 - 0.5), comps=[sprite("Rectangle", (w, 1.0), GROUND_EDGE, "Default", 1, unlit=False)]),
            node("Rim", (0, h / 2 - 0.08), comps=[sprite("Rectangle", (w, 0.16), RIM, "Default", 2, unlit=False)])]
    # Stones in the earth, a shade off the ground colour.
    for i in range(int(w / 12)):
        sx, sy = rng.uniform(-w / 2 + 2, w / 2 - 2), rng.uniform(h / 2 - 8, h / 2 - 2)
        s = rng.uniform(1.2, 2.8)
        kids.append(node("Stone%d" % i, (sx, sy), comps=[sprite("RoundedRectangle", (s * 1.6, s), "#34283b", "Default", 1,
                                                                unlit=False, cornerRadius=s * 0.4)]))
    if grass:
        x = -w / 2 + 0.5
        i = 0
        while x < w / 2 - 0.5:
            hgt = rng.uniform(0.7, 2.6)
            lean = rng.uniform(-0.6, 0.6)
            kids.append(node("Grass%d" % i, (x, h / 2 - 0.2), comps=[poly([(-0.35, 0), (0.35, 0), (lean, hgt)], GRASS,
                                                                        "ForeGround", 0)]))
            x += rng.uniform(0.8, 3.2)
            i += 1
    return node(name, ((x0 + x1) / 2, (top + bottom) / 2), layer=layer, comps=[
        {"type": "BoxShape", "fields": {"size": [w, h], "friction": 0}},
        sprite("Rectangle", (w, h), GROUND, "Default", 0, unlit=False)], children=kids)


def wall(name, x0, x1, bottom, top, rng):
    w, h = x1 - x0, top - bottom
    kids = []
    # Courses of stone and a crenellated top.
    rows = int(h / 4)
    for rr in range(rows):
        y = -h / 2 + 2 + rr * 4
        off = 0 if rr % 2 == 0 else 3
        bx = -w / 2 + off
        while bx < w / 2 - 1:
            bw = min(6, w / 2 - bx)
            kids.append(node("Block%d_%d" % (rr, int(bx * 10)), (bx + bw / 2, y), comps=[
                sprite("Rectangle", (bw - 0.3, 3.7), "#33283a" if (rr + int(bx)) % 3 else "#3a2e42", "Default", 1,
                       unlit=False)]))
            bx += bw
    for k in range(int(w / 5) + 1):
        kids.append(node("Merlon%d" % k, (-w / 2 + 2 + k * 5, h / 2 + 1.5), comps=[
            sprite("Rectangle", (3, 3), "#2b2131", "Default", 0, unlit=False)]))
    return node(name, ((x0 + x1) / 2, (bottom + top) / 2), layer="Wall", comps=[
        {"type": "BoxShape", "fields": {"size": [w, h], "friction": 0}},
        sprite("Rectangle", (w, h), "#2b2131", "Default", 0, unlit=False)], children=kids)


def lantern(name, x, base):
    return node(name, (x, base), children=[
        node("Post", (0, 2.5), comps=[sprite("Rectangle", (1.0, 5), "#100c13", "Default", 3, unlit=False)]),
        node("Cap", (0, 7.6), comps=[poly([(-2.4, 0), (2.4, 0), (0.6, 1.6), (-0.6, 1.6)], "#100c13", "Default", 4, False)]),
        node("Box", (0, 6.0), comps=[sprite("Rectangle", (2.6, 3.0), "#100c13", "Default", 3, unlit=False)]),
        node("Flame", (0, 6.0), comps=[sprite("RoundedRectangle", (1.5, 1.9), "#ffb05a", "Default", 4, cornerRadius=0.5)]),
        node("Light", (0, 6.0), comps=[{"type": "Light2D", "fields": {"type": "Point", "color": "#ffa24d",
                                                                       "intensity": 0.9, "radius": 18, "innerRadius": 2,
                                                                       "falloff": 1.5}}]),
    ])


def area(name, x0, x1, bottom, top, kind=None):
    # The tutorial's trigger volumes: a sensor box and the area component that answers it.
    comps = [{"type": "BoxShape", "fields": {"size": [x1 - x0, top - bottom], "sensor": True}}]
    if kind:
        comps.append({"type": kind, "fields": {}})
    return node(name, ((x0 + x1) / 2, (bottom + top) / 2), layer="Sensor", comps=comps)


def camera(x, y):
    return node("Main Camera", (x, y, -10), comps=[
        {"type": "Camera", "fields": {"orthographicSize": ORTHO, "backgroundColor": SKY[0][1]}},
        {"type": "FixedAspectRatioCamera", "fields": {"targetCamera": "Main Camera", "targetAspect": 1.7777778}},
        {"type": "CameraController", "fields": {}}])


def hooks():
    # Frame hooks for the services; a duplicate goes away when the menu's persistent one exists.
    return node("MonoController", comps=[{"type": "MonoController", "fields": {}}])


def global_light():
    return node("Global Light", comps=[{"type": "Light2D", "fields": {"type": "Global", "color": "#a898c0",
                                                                      "intensity": 0.72}}])


def on_floor(r, key, low, high):
    """The x of tuning field `key`, which must lie between `low` and `high`."""
    x = r.number(key)
    if not low < x < high:
        r.fail(key, "%s is not between %s and %s" % (x, low, high))
    return x


def endless(r):
    rng = random.Random(7)
    left = r.number("leftWall")
    right = r.number("rightWall", above=left)
    start = (on_floor(r, "playerStartX", left, right), PLAYER_LIFT)
    cam = (start[0] + LOOK_AHEAD, start[1])
    reach = camera_reach(left, right)
    span, vspan = travel(reach, cam, PLAYER_LIFT, PLAYER_LIFT + JUMP_RISE)
    bd = backdrop("DuskArena", 11, span, vspan)
    scene = {"scene": {}, "nodes": [
        hooks(),
        camera(*cam),
        global_light(),
        node("Backdrop", cam[:2], children=[{"instance": bd, "name": "Dusk"}]),
        node("Level", children=[
            # The floor runs on under the walls as far as the camera sees.
            ground("Ground", reach[0] - HALF_W - MARGIN, reach[1] + HALF_W + MARGIN, 0, -60, rng),
            wall("LeftWall", left - 22, left, -2, 70, rng),
            wall("RightWall", right, right + 22, -2, 70, rng),
            lantern("LanternLeft", left + 23, 0),
            lantern("LanternRight", right - 23, 0),
        ]),
        node("PlayerStart", start),
        node("EnemySpawnPoint", (on_floor(r, "spawnPointX", left, right), PLAYER_LIFT),
             comps=[{"type": "EnemySpawnManager", "fields": {}}]),
        {"instance": "Character/Player", "name": "Player", "position": list(start)},
        {"instance": "Character/Minion", "name": "Minion", "position": [on_floor(r, "firstMinionX", left, right),
                                                                        PLAYER_LIFT]},
    ]}
    write_json("Scenes/EndlessModeScene", scene)


def teach(r):
    rng = random.Random(5)
    start = (-40, PLAYER_LIFT)
    cam = (start[0] + LOOK_AHEAD, start[1])
    ledge_top, arena_floor = 10, -50
    # From the start wall to the arena's far wall; down into the arena, and a jump from the ledge.
    reach = camera_reach(-90, 718)
    span, vspan = travel(reach, cam, arena_floor + PLAYER_LIFT, ledge_top + PLAYER_LIFT + JUMP_RISE)
    bd = backdrop("DuskCourse", 23, span, vspan)
    scene = {"scene": {}, "nodes": [
        hooks(),
        camera(*cam),
        global_light(),
        node("Backdrop", cam[:2], children=[{"instance": bd, "name": "Dusk"}]),
        node("Level", children=[
            # Start area and the long stretch to run on; the floor runs on under the walls as far
            # as the camera sees.
            wall("StartWall", -112, -90, -2, 70, rng),
            ground("Ground", reach[0] - HALF_W - MARGIN, 330, 0, -110, rng),
            # A ledge to jump onto; its far side is the high drop into the arena.
            ground("Ledge", 330, 450, ledge_top, -110, rng),
            ground("ArenaFloor", 450, reach[1] + HALF_W + MARGIN, arena_floor, -110, rng),
            wall("ArenaWall", 718, 740, arena_floor - 2, 40, rng),
            lantern("LanternStart", -70, 0),
            lantern("LanternLedge", 438, ledge_top),
            lantern("LanternArena", 700, arena_floor),
        ]),
        node("Areas", children=[
            area("RunTipArea", 20, 60, 0, 30, "RunTipArea"),
            area("JumpTipArea", 290, 325, 0, 30, "JumpTipArea"),
            area("FormalTeachArea", 470, 710, arena_floor, arena_floor + 40, "FormalTeachArea"),
        ]),
        # The lessons: the stage manager shows the lesson panel and watches the player's signs.
        node("TeachStageManager", comps=[{"type": "TeachStageManager", "fields": {}}]),
        node("PlayerStart", start),
        # The training minion waits in the arena; the spawner replaces it should it ever be removed.
        node("EnemySpawnPoint", (on_floor(r, "spawnPointX", 450, 718), arena_floor + PLAYER_LIFT),
             comps=[{"type": "EnemySpawnManager", "fields": {}}]),
        {"instance": "Character/Player", "name": "Player", "position": list(start)},
        {"instance": "Character/Minion", "name": "Minion",
         "position": [on_floor(r, "firstMinionX", 450, 718), arena_floor + PLAYER_LIFT]},
    ]}
    write_json("Scenes/TeachModeScene", scene)


def documents():
    table = tuning.load("spawner")
    endless(table.rec("EndlessModeScene"))
    teach(table.rec("TeachModeScene"))
    table.finish()
    return DOCS


if __name__ == "__main__":
    raise SystemExit(output.run(documents, __doc__.splitlines()[0]))
