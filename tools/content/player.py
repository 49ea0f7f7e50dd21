#!/usr/bin/env python3
"""Writes the player's authored data: the template "Character/Player", its pose library, its clips
and the animation and weapon records of the stand set, weapon 1 (sword) and weapon 2 (heavy blade).

The build runs this script into its own assets/ folder (see output.py); a change of proportions
or poses is made once here, a balance change (the weapons' bases, combos, each attack's timing and
blow, the player's speeds, the dodges' windows) in tuning/player.json:

    python3 tools/content/player.py --out build/dev/assets

Conventions: the player faces +x; the root sits at the feet; rotations are degrees counter-clockwise.
A limb bone points down at rest, so a positive rotation swings it forward. Limb, blade and scarf
angles below are world angles in that same sense (0 down, 90 forward, 180 up, -90 back) and are
turned into local rotations through the skeleton.
"""
import math

import effects
import output
import tuning

CLIPS = "Character/Clips/Player"
POSES = "Character/Poses/Player"  # one pose file per clip family below this
RECORDS = "Character/Player"

# --- skeleton ------------------------------------------------------------------------------------

BODY_Y = 8.4  # pelvis height above the soles when standing straight
# The root sits this far above the soles, at the chest: cameras centre on the root, and so frame
# the fighter with the ground in the lower third.
LIFT = 12.0
HIP_R, HIP_L = (0.6, -0.5), (-0.5, -0.5)
THIGH, SHIN = 4.3, 4.1
ANKLE_Y = 0.45  # ankle height of a planted foot
SHOULDER_R, SHOULDER_L = (0.5, 5.0), (-0.3, 5.0)
UPPER_ARM, FORE_ARM = 3.5, 3.3
TORSO_Y = 0.9

B = "Body"
T = B + "/Torso"
HEAD = T + "/Head"
SCARF = T + "/Scarf"
TAIL1 = SCARF + "/Tail1"
TAIL2 = TAIL1 + "/Tail2"
ARM_R, ARM_L = T + "/ArmR", T + "/ArmL"
FORE_R, FORE_L = ARM_R + "/ForeArm", ARM_L + "/ForeArm"
HAND_R, HAND_L = FORE_R + "/Hand", FORE_L + "/Hand"
LEG_R, LEG_L = B + "/LegR", B + "/LegL"
SHIN_R, SHIN_L = LEG_R + "/Shin", LEG_L + "/Shin"
FOOT_R, FOOT_L = SHIN_R + "/Foot", SHIN_L + "/Foot"
W1 = HAND_R + "/Weapon1"
W2 = HAND_R + "/Weapon2"
W1_BACK = T + "/Weapon1Sheathed"
W2_BACK = T + "/Weapon2Sheathed"
W1_HIT, W2_HIT = W1 + "/Hit", W2 + "/Hit"
W1_TRAIL, W2_TRAIL = W1 + "/SwingTrail", W2 + "/SwingTrail"
GOURD = HAND_L + "/Gourd"
DODGE_BOX = "PerfectDodgeBox"

INK = "#15131b"       # near side
INK_FAR = "#2a2735"   # far side, a shade lighter so overlapping limbs read
INK_TORSO = "#18161f"
SCARF_COL = "#ede4d3"
STEEL = "#c3ccd6"
STEEL_DARK = "#8d97a3"
GRIP = "#3a2a22"
SASH = "#5b1f24"


def sprite(shape, size, pivot=(0.5, 0.5), color=INK, order=5, **extra):
    f = {"shape": shape, "size": list(size), "pivot": list(pivot), "color": color,
         "sortingLayer": "Character", "orderInLayer": order}
    f.update(extra)
    return {"type": "Sprite", "fields": f}


def poly(points, color, order):
    return {"type": "Sprite", "fields": {"shape": "Polygon", "points": [list(p) for p in points],
                                         "color": color, "sortingLayer": "Character",
                                         "orderInLayer": order}}


def node(name, pos=(0, 0), rot=0, comps=(), children=(), **extra):
    n = {"name": name}
    n.update(extra)
    n["position"] = [round(pos[0], 3), round(pos[1], 3)]
    if rot:
        n["rotation"] = rot
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def sword_parts(order):
    # Grip at the node, blade along local -y.
    return [
        node("Grip", (0, 0), comps=[sprite("Rectangle", (0.55, 2.6), (0.5, 0.35), GRIP, order)]),
        node("Guard", (0, -1.0), comps=[sprite("RoundedRectangle", (1.9, 0.45), (0.5, 0.5), INK, order + 1,
                                               cornerRadius=0.2)]),
        node("Blade", (0, -1.2), comps=[poly([(-0.36, 0), (0.36, 0), (0.3, -10.6), (0, -11.6), (-0.3, -10.9)],
                                             STEEL, order)]),
    ]


def heavy_blade_parts(order):
    # A long two-handed grip and a broad blade that widens toward its clipped tip.
    return [
        node("Grip", (0, 0), comps=[sprite("Rectangle", (0.6, 5.0), (0.5, 0.25), GRIP, order)]),
        node("Guard", (0, -1.3), comps=[sprite("Circle", (1.4, 1.4), (0.5, 0.5), INK, order + 1)]),
        node("Blade", (0, -1.7), comps=[poly([(-0.45, 0), (0.5, 0), (1.05, -9.4), (0.2, -11.6), (-0.75, -11.0)],
                                             STEEL, order),
                                        ]),
        node("Spine", (-0.45, -1.7), comps=[poly([(0, 0), (0.25, 0), (-0.1, -10.9), (-0.3, -10.95)],
                                                 STEEL_DARK, order + 1)]),
    ]


def volume(name, layer, size, center, enabled=True, active=True, tag=None, comps=()):
    """A sensor box with the components that read it."""
    fields = {"size": list(size), "sensor": True}
    if not enabled:
        fields["enabled"] = False
    n = node(name, center, layer=layer, active=active, comps=[{"type": "BoxShape", "fields": fields}] + list(comps))
    if tag:
        n["tag"] = tag
    return n


def fighter_components(clip_paths, animation, radius, box_y, box_size):
    """What every fighter's root starts with: its body, the capsule it stands on, the sensor box that
    blades and target sensors look for, the animation player with the fighter's own driver, the
    ground check and the fader."""
    return [
        {"type": "Body", "fields": {"mass": 1, "drag": 0, "useGravity": True}},
        {"type": "CapsuleShape", "fields": {"offset": [0, 8.2 - LIFT], "radius": radius, "height": 16.4, "friction": 0}},
        {"type": "BoxShape", "fields": {"offset": [0, box_y - LIFT], "size": list(box_size), "sensor": True}},
        {"type": "AnimationPlayer", "fields": {"clips": clip_paths, "defaultState": "Idle", "speed": 1}},
        {"type": animation, "fields": {}},
        {"type": "PhysicsCheck", "fields": {"offset": [0, -LIFT + 0.2, 0], "radius": 1.2, "targetLayers": ["Ground"]}},
        {"type": "AlphaController", "fields": {}},
    ]


def hit_volume(size, center, weapon):
    return node("Hit", center, tag="Player", layer="Attack", active=False,
                comps=[{"type": "BoxShape", "fields": {"size": list(size), "sensor": True}},
                       {"type": "Attack", "fields": {"weaponSO": RECORDS + "/" + weapon, "hitWeaponType": "Blade"}}])


# The blow's telegraph for an enemy's guard: one volume per side a blow can come from, in front of
# the fighter and as deep as the weapon reaches. An attack's clip opens the one its swing comes from
# just before and while its hit volume is open, so a guard that is up meets it first.
PARRY_DIRS = ("EndAtk", "LeftAtk", "RightAtk", "BottomAtk", "TopAtk")
TELLS = {"W1": "SwordTells", "W2": "BladeTells"}


def tell_volumes(style, reach):
    return node(TELLS[style], (0, 8.5 - LIFT), children=[
        node(d, (reach / 2 + 1.0, 0), tag="PreAttack", layer="Attack", active=False,
             comps=[{"type": "BoxShape", "fields": {"size": [reach, 16], "sensor": True}},
                    {"type": "PreAttack", "fields": {"parryDir": d}}]) for d in PARRY_DIRS])


def swing_trail(tip, color, width):
    return node("SwingTrail", tip, active=False, comps=[{"type": "Trail", "fields": {
        "time": 0.14, "widthMultiplier": width, "widthCurve": [[0, 1], [1, 0]],
        "colorGradient": {"colorKeys": [[0, color], [1, color]], "alphaKeys": [[0, 0.75], [1, 0]]},
        "minVertexDistance": 0.2, "sortingLayer": "Effect", "orderInLayer": 0}}])


def arm(side, far):
    color = INK_FAR if far else INK
    o = 3 if far else 9
    hand_children = []
    if far:
        hand_children.append(node("Gourd", (0.2, -0.6), active=False, comps=[
            sprite("Circle", (1.5, 1.7), (0.5, 0.6), "#7d4f2a", 13)], children=[
            node("Top", (0, 0.9), comps=[sprite("Circle", (1.0, 1.0), (0.5, 0.3), "#7d4f2a", 13)]),
            node("Cord", (0, 0.55), comps=[sprite("Rectangle", (1.1, 0.25), (0.5, 0.5), SASH, 14)])]))
    else:
        hand_children.append(node("Weapon1", (0, -0.1), 90, active=False, children=sword_parts(11) + [
            hit_volume(*tuned_volume(TUNING["W1"], "hitVolume"), "Weapon1"), swing_trail((0, -11.2), "#e8f0ff", 1.4)]))
        hand_children.append(node("Weapon2", (0, -0.1), 90, active=False, children=heavy_blade_parts(11) + [
            hit_volume(*tuned_volume(TUNING["W2"], "hitVolume"), "Weapon2"), swing_trail((0, -11.0), "#ffe8d8", 2.0)]))
    hand = node("Hand", (0, -FORE_ARM), comps=[sprite("Circle", (1.35, 1.35), (0.5, 0.5), color, o + 1)],
                children=hand_children)
    fore = node("ForeArm", (0, -UPPER_ARM), comps=[
        sprite("Capsule", (1.25, FORE_ARM + 0.6), (0.5, 1 - 0.3 / (FORE_ARM + 0.6)), color, o)], children=[hand])
    return node(side, SHOULDER_L if far else SHOULDER_R, comps=[
        sprite("Capsule", (1.55, UPPER_ARM + 0.8), (0.5, 1 - 0.4 / (UPPER_ARM + 0.8)), color, o)], children=[fore])


def leg(side, far):
    color = INK_FAR if far else INK
    o = 2 if far else 8
    foot = node("Foot", (0, -SHIN), comps=[sprite("RoundedRectangle", (2.5, 0.95), (0.28, 0.55), color, o,
                                                  cornerRadius=0.4)])
    shin = node("Shin", (0, -THIGH), comps=[
        sprite("Capsule", (1.55, SHIN + 0.7), (0.5, 1 - 0.35 / (SHIN + 0.7)), color, o)], children=[foot])
    return node(side, HIP_L if far else HIP_R, comps=[
        sprite("Capsule", (1.95, THIGH + 0.9), (0.5, 1 - 0.45 / (THIGH + 0.9)), color, o)], children=[shin])


def template(clip_paths):
    head = node("Head", (0.35, 7.1), comps=[sprite("Circle", (3.0, 3.25), (0.5, 0.45), INK, 7)], children=[
        node("Topknot", (-0.75, 1.55), comps=[sprite("Circle", (1.35, 1.35), (0.5, 0.5), INK, 7)], children=[
            node("Tie", (-0.35, 0.1), -60, comps=[sprite("Capsule", (0.45, 1.7), (0.5, 0.9), SASH, 6)])]),
    ])
    scarf = node("Scarf", (0.15, 5.75), comps=[sprite("RoundedRectangle", (3.3, 1.35), (0.5, 0.5), SCARF_COL, 8,
                                                      cornerRadius=0.6)], children=[
        node("Tail1", (-1.3, 0.2), -65, comps=[sprite("Capsule", (0.8, 3.9), (0.5, 0.92), SCARF_COL, 1)],
             children=[node("Tail2", (0, -3.4), 10, comps=[sprite("Capsule", (0.6, 3.6), (0.5, 0.92), SCARF_COL, 1)],
                            children=[node("Tip", (0, -3.2), comps=[{"type": "Trail", "fields": {
                                "time": 0.22, "widthMultiplier": 0.7, "widthCurve": [[0, 1], [1, 0.1]],
                                "colorGradient": {"colorKeys": [[0, SCARF_COL], [1, SCARF_COL]],
                                                  "alphaKeys": [[0, 0.8], [1, 0]]},
                                "minVertexDistance": 0.25, "sortingLayer": "Character", "orderInLayer": 0}}])])]),
    ])
    torso = node("Torso", (0, TORSO_Y), comps=[
        poly([(-1.75, -0.35), (1.55, -0.35), (2.15, 4.9), (1.25, 6.0), (-1.45, 6.0), (-2.35, 4.9)], INK_TORSO, 6)],
        children=[
            node("Sash", (-0.05, 0.35), -4, comps=[sprite("Rectangle", (3.6, 0.75), (0.5, 0.5), SASH, 6)], children=[
                node("Knot", (-1.8, -0.1), -25, comps=[sprite("Capsule", (0.6, 2.0), (0.5, 0.9), SASH, 5)])]),
            head, scarf,
            # The sword rides at the belt, hilt forward; the heavy blade on the back, hilt over the
            # shoulder.
            node("Weapon1Sheathed", (1.0, 1.0), -58, children=[
                node("Scabbard", (0, -1.0), comps=[sprite("RoundedRectangle", (0.75, 9.0), (0.5, 1), "#2b2733", 7,
                                                          cornerRadius=0.35)]),
                node("Hilt", (0, 0), comps=[sprite("Rectangle", (0.55, 2.4), (0.5, 0.35), GRIP, 7)]),
                node("Guard", (0, -1.0), comps=[sprite("RoundedRectangle", (1.8, 0.45), (0.5, 0.5), INK, 7,
                                                       cornerRadius=0.2)])]),
            node("Weapon2Sheathed", (-1.2, 3.4), -14, children=[
                node("Grip", (0, 0), comps=[sprite("Rectangle", (0.6, 4.6), (0.5, 0.25), GRIP, 0)]),
                node("Guard", (0, -1.3), comps=[sprite("Circle", (1.4, 1.4), (0.5, 0.5), INK, 0)]),
                node("Blade", (0, -1.7), comps=[poly([(-0.45, 0), (0.5, 0), (1.05, -9.4), (0.2, -11.6), (-0.75, -11.0)],
                                                     "#3d3a48", 0)]),
                # Cloth bound round the sheathed blade.
                node("Wrap", (0.1, -5.0), comps=[sprite("Rectangle", (2.0, 0.5), (0.5, 0.5), SASH, 0)])]),
            arm("ArmR", False), arm("ArmL", True),
        ])
    body = node("Body", (0, BODY_Y - LIFT), comps=[sprite("RoundedRectangle", (3.7, 2.5), (0.5, 0.55), INK_TORSO, 6,
                                                   cornerRadius=0.8)],
                children=[torso, leg("LegR", False), leg("LegL", True)])

    return {
        "name": "Player", "tag": "Player", "layer": "Player", "active": True, "position": [0, 0], "rotation": 0,
        "scale": [1, 1],
        # The solid body is a capsule so that it slides over the seams of the ground; the box is also
        # what the tutorial areas look for. The player's logic comes after its animation player, so
        # the clip snapshot is fresh in the player's frame step.
        "components": fighter_components(clip_paths, "PlayerAnimation", 2.6, 8.2, (5.2, 16.0)) + [
            {"type": "PlayerWeapon", "fields": {"stand_SO": "Character/Player/Stand",
                                                "weapon_1_SO": "Character/Player/Weapon1",
                                                "weapon_2_SO": "Character/Player/Weapon2"}},
            {"type": "Player", "fields": player_fields(TUNING["player"])},
        ],
        "children": [
            body,
            node("Light", (0.5, 10 - LIFT), comps=[{"type": "Light2D", "fields": {
                "type": "Point", "color": "#ffe2b8", "intensity": 0.85, "radius": 30, "innerRadius": 6,
                "falloff": 1.6}}, {"type": "PlayerLightSetting", "fields": {}}]),
            node("GroundCheck", (0, -LIFT)),
            node("WallSensor", (0, 8 - LIFT), comps=[{"type": "WallDetect", "fields": {
                "father": "", "targetLayers": ["Wall"], "leftWallOffset": [-3.5, 0, 0],
                "rightWallOffset": [3.5, 0, 0], "radius": 1}}]),
            volume("TargetSensor", "Sensor", (90, 30), (0, 10 - LIFT),
                   comps=[{"type": "TargetDetect", "fields": {"player": ""}}]),
            volume("ParryBox", "Parry", (7, 15), (3.5, 8.5 - LIFT), enabled=False, tag="Player",
                   comps=[{"type": "Parry", "fields": {}}]),
            volume("ParryReturnBox", "Parry", (14, 16), (6.5, 8.5 - LIFT), enabled=False,
                   comps=[{"type": "ParryReturn", "fields": {"weaponSO": RECORDS + "/Weapon1"}}]),
            volume(DODGE_BOX, "PerfectDodge", (7, 15), (0, 8 - LIFT), active=False,
                   comps=[{"type": "PerfectDodge", "fields": {}}]),
            tell_volumes("W1", float(TUNING["W1"].number("tellReach", above=0))),
            tell_volumes("W2", float(TUNING["W2"].number("tellReach", above=0))),
        ],
    }


# --- forward and inverse kinematics -------------------------------------------------------------


def rot_vec(v, deg):
    r = math.radians(deg)
    return (v[0] * math.cos(r) - v[1] * math.sin(r), v[0] * math.sin(r) + v[1] * math.cos(r))


def limb_dir(deg):
    r = math.radians(deg)
    return (math.sin(r), -math.cos(r))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def leg_ik(hip, target, knee_sign=1):
    """World angles (thigh, shin) that put the ankle at `target`, knee forward."""
    dx, dy = target[0] - hip[0], target[1] - hip[1]
    d = math.hypot(dx, dy)
    d = min(max(d, 1.0), THIGH + SHIN - 0.02)
    base = math.degrees(math.atan2(dx, -dy))
    a = math.degrees(math.acos(max(-1, min(1, (THIGH ** 2 + d ** 2 - SHIN ** 2) / (2 * THIGH * d)))))
    b = math.degrees(math.acos(max(-1, min(1, (SHIN ** 2 + d ** 2 - THIGH ** 2) / (2 * SHIN * d)))))
    return base + a * knee_sign, base - b * knee_sign


class P:
    """One pose. Angles of limbs, blades and scarf are world angles (see the module comment)."""

    def __init__(self, **kw):
        self.body = kw.get("body", (0, BODY_Y - 0.5))
        self.brot = kw.get("brot", 0)
        self.torso = kw.get("torso", -4)       # local, negative leans forward
        self.head = kw.get("head", 4)          # local
        self.arm_r = kw.get("arm_r", (15, 55))  # world angles of upper arm and forearm
        self.arm_l = kw.get("arm_l", (5, 40))
        self.hand_r = kw.get("hand_r", None)   # world angle of the hand; default follows the forearm
        self.hand_l = kw.get("hand_l", None)
        self.foot_r = kw.get("foot_r", (2.2, ANKLE_Y))  # ankle target in root space
        self.foot_l = kw.get("foot_l", (-2.2, ANKLE_Y))
        self.sole_r = kw.get("sole_r", 0)      # world angle of the foot
        self.sole_l = kw.get("sole_l", 0)
        self.leg_r = kw.get("leg_r", None)     # world (thigh, shin) angles instead of IK
        self.leg_l = kw.get("leg_l", None)
        self.scarf = kw.get("scarf", (-68, -55))
        self.blade = kw.get("blade", None)     # world angle of the weapon in hand
        self.sx = kw.get("sx", None)           # horizontal squash of the weapon (drives the blur)

    def copy(self, **kw):
        q = P()
        q.__dict__.update(self.__dict__)
        for k, v in kw.items():
            setattr(q, k, v)
        return q

    def values(self):
        v = {}
        r = lambda x: round(x, 2)
        v[B] = {"position": [r(self.body[0]), r(self.body[1] - LIFT)], "rotation": r(self.brot)}
        v[T] = {"rotation": r(self.torso)}
        v[HEAD] = {"rotation": r(self.head)}
        torso_world = self.brot + self.torso
        # Arms: world angles to local ones through the torso.
        for base, fore, hand, ang, hand_ang in ((ARM_R, FORE_R, HAND_R, self.arm_r, self.hand_r),
                                                (ARM_L, FORE_L, HAND_L, self.arm_l, self.hand_l)):
            v[base] = {"rotation": r(ang[0] - torso_world)}
            v[fore] = {"rotation": r(ang[1] - ang[0])}
            ha = ang[1] if hand_ang is None else hand_ang
            v[hand] = {"rotation": r(ha - ang[1])}
        hand_world = self.hand_r if self.hand_r is not None else self.arm_r[1]
        blade = self.blade if self.blade is not None else hand_world + 90
        for w in (W1, W2):
            v[w] = {"rotation": r(blade - hand_world), "scaleX": r(self.sx if self.sx is not None else 1)}
        # Legs: IK to the ankle targets unless given directly.
        for base, shin, foot, hip_off, tgt, sole, direct in (
                (LEG_R, SHIN_R, FOOT_R, HIP_R, self.foot_r, self.sole_r, self.leg_r),
                (LEG_L, SHIN_L, FOOT_L, HIP_L, self.foot_l, self.sole_l, self.leg_l)):
            hip = add(self.body, rot_vec(hip_off, self.brot))
            th, sh = direct if direct else leg_ik(hip, tgt)
            v[base] = {"rotation": r(th - self.brot)}
            v[shin] = {"rotation": r(sh - th)}
            v[foot] = {"rotation": r(sole - sh)}
        v[TAIL1] = {"rotation": r(self.scarf[0] - torso_world)}
        v[TAIL2] = {"rotation": r(self.scarf[1] - self.scarf[0])}
        return v


# --- clips -----------------------------------------------------------------------------------------

POSE_LIB = {}  # family: {pose name: bone values}
CLIP_FILES = {}

# Which pose file a clip's poses go to, by the clip's name without its set's prefix.
FAMILIES = {
    "Locomotion": ("Idle", "WalkFront", "WalkBack", "Run", "RunEnd", "RunTurn"),
    "Dodge": ("DodgeFront", "DodgeBack"),
    "Air": ("Jump", "Fall", "Land"),
    "Hurt": ("HurtFront", "HurtBackDown", "HurtBackTop", "HurtHeavy"),
    "Equip": ("Equip", "Unequip"),
    "Medicine": ("Medicine",),
    "Attack": ("Light1", "Light2", "Light3", "Light4", "Heavy1", "Heavy2", "Heavy3", "Heavy4", "Launch", "Insert",
               "Special"),
    "Parry": ("ParryHold", "ParryStepFront", "ParryStepBack", "ParryEnd", "ParryLeft", "ParryRight",
              "ParryBottom", "ParryTop"),
}


def family(clip_name):
    base = clip_name.split("_", 1)[1] if clip_name[:3] in ("W1_", "W2_") else clip_name
    for fam, names in FAMILIES.items():
        if base in names:
            return fam
    raise ValueError("clip %s belongs to no pose family" % clip_name)


class Clip:
    # Where the clips and poses go and how a pose becomes bone values; another character's generator
    # subclasses this with its own.
    clips_dir, poses_dir = CLIPS, POSES
    pose_lib, clip_files = POSE_LIB, CLIP_FILES
    flash_rest = {T: INK_TORSO, HEAD: INK}  # colours a hit flash returns to

    def __init__(self, name, length, loop=False):
        self.name, self.length, self.loop = name, length, loop
        self.keys = []
        self.active = {}
        self.colors = []
        self.family = self.family_of(name)

    @staticmethod
    def family_of(name):
        return family(name)

    @staticmethod
    def pose_values(pose):
        return pose.values()

    def key(self, t, pose, interp=None):
        pname = "%s@%g" % (self.name, round(t, 3))
        self.pose_lib.setdefault(self.family, {})[pname] = self.pose_values(pose)
        k = {"t": round(t, 3), "pose": pname}
        if interp:
            k["interp"] = interp
        self.keys.append(k)
        return self

    def on(self, bone, *pairs):
        self.active[bone] = [[round(t, 3), a] for t, a in pairs]
        return self

    def flash(self, t0, t1):
        # A blood-red flash of the upper body when hit.
        for bone, rest in self.flash_rest.items():
            self.colors.append({"bone": bone, "color": [[0, rest], [min(t0, self.length), "#9a2a2a"],
                                                        [min(t1, self.length), rest]]})
        return self

    def recoil(self, rest, snap, settle_at, settle_y):
        """A flinch from `rest`: snap to `snap`, ease halfway back by `settle_at`, `rest` again at the end."""
        settle = snap.copy(body=(snap.body[0] * 0.5, settle_y), brot=snap.brot * 0.4, torso=snap.torso * 0.5)
        self.key(0, rest).key(0.05, snap).key(settle_at, settle, "easeInOut").key(self.length, rest, "easeInOut")
        return self.flash(0.02, 0.16)

    def knock_down(self, rest, thrown, down_at, down, hold_at, held_body):
        """Thrown back from `rest`, down at `down_at`, still down with the body at `held_body` at
        `hold_at`, and up to `rest` at the end."""
        self.key(0, rest).key(0.06, thrown).key(down_at, down, "easeInOut").key(hold_at, down.copy(body=held_body)) \
            .key(self.length, rest, "easeInOut")
        return self.flash(0.02, 0.22)

    def parry_knock(self, guard, knock, settle_at, settle, back):
        """A parry's answer: knocked from `guard` to `knock`, eased to `settle` by `settle_at`, and
        `back` at the end."""
        return self.key(0, guard).key(0.05, knock).key(settle_at, settle, "easeInOut").key(self.length, back, "easeInOut")

    def write(self):
        tracks = [{"bone": b, "active": k} for b, k in self.active.items()] + self.colors
        doc = {"name": self.name, "length": self.length, "loop": self.loop,
               "poses": self.poses_dir + "/" + self.family, "keys": self.keys}
        if tracks:
            doc["tracks"] = tracks
        self.clip_files[self.name] = doc
        return "%s/%s" % (self.clips_dir, self.name)


def clip_documents(clip_cls):
    """The clip and pose files written by `clip_cls` and its character, by resource path."""
    docs = {clip_cls.clips_dir + "/" + name: doc for name, doc in clip_cls.clip_files.items()}
    docs.update({clip_cls.poses_dir + "/" + fam: {"poses": poses} for fam, poses in clip_cls.pose_lib.items()})
    return docs


def clip_paths(clip_cls):
    return ["%s/%s" % (clip_cls.clips_dir, n) for n in clip_cls.clip_files]


# --- record fields -------------------------------------------------------------------------------


def record(clip_path, tag, kind="Motion", **fields):
    """An AnimationSO's fields: the clip, its override tag and type, then the rest."""
    f = {"animationClip": clip_path, "overrideAnimTag": tag, "animationType": kind}
    f.update(fields)
    return f


def shift(t, force, drag):
    """A push of the fighter while a record plays."""
    return [{"shiftStartTime": t, "shiftForce": force, "shiftDrag": drag}]


# --- tuning ----------------------------------------------------------------------------------------
# The numbers a balance change touches come from tuning/player.json (see tuning.py), read by
# documents() before anything is built: "player", "dodges" and "parryPush" as the table has them, and
# each set's record by its style ("Stand", "W1", "W2").
TUNING = {}

PLAYER_FIELDS = ("maxHP", "walkSpeed", "moveSpeed", "runSpeed", "acceleration", "decceleration",
                 "normalGravityScale", "jumpForce", "airSpeedMultiplier")


def player_fields(r):
    # Without air control the player still falls, so 0 is allowed there.
    return {k: r.number(k, low=0) if k == "airSpeedMultiplier" else r.number(k, above=0) for k in PLAYER_FIELDS}


def tuned_push(r, key="push"):
    """(force, drag) of a push in tuning record `r`."""
    p = r.rec(key)
    return p.number("force"), p.number("drag", low=0)


def tuned_volume(r, key):
    """(size, center) of a box in tuning record `r`."""
    v = r.rec(key)
    size = v.vector("size", 2)
    if min(size) <= 0:
        v.fail("size", "%s has a side that is not above 0" % size)
    return size, v.vector("center", 2)


class Timing:
    """An attack's timing as its tuning record `r` gives it, and the clock that moves what the clip
    was posed on (`posed_length`, `posed_hits`: [(open, close)] of the hit volume) onto it: each part
    of the clip, from the start to the first hit, between and through the hits and on to the end,
    is stretched to the tuned part, so the strike's poses, sound and step stay with the blow."""

    def __init__(self, r, posed_length, posed_hits):
        self.length = r.number("length", above=0)
        windows = r.list("hitWindows")
        if len(windows) != len(posed_hits):
            r.fail("hitWindows", "%d windows given; the clip is posed for %d (a new one needs new poses)"
                   % (len(windows), len(posed_hits)))
        self.hits = []
        last = 0
        for i, w in enumerate(windows):
            where = "hitWindows[%d]" % i
            if not (isinstance(w, list) and len(w) == 2):
                r.fail(where, "%s is not [open, close]" % (w,))
            r.check_number(where, w[0], above=last, what="a time")
            r.check_number(where, w[1], above=w[0], what="a time")
            last = w[1]
            self.hits.append((w[0], w[1]))
        if last >= self.length:
            r.fail("hitWindows", "the last window closes at %s, not before the clip's end (length %s)"
                   % (last, self.length))
        self.next_combo = r.number("nextComboTime", above=0, high=self.length)
        posed = [0] + [t for w in posed_hits for t in w] + [posed_length]
        tuned = [0] + [t for w in self.hits for t in w] + [self.length]
        self._map = None if all(math.isclose(a, b, abs_tol=1e-9) for a, b in zip(posed, tuned)) else (posed, tuned)

    def at(self, t):
        """The tuned time of posed time `t`."""
        if self._map is None:
            return t
        posed, tuned = self._map
        i = 0
        while i + 2 < len(posed) and t > posed[i + 1]:
            i += 1
        return round(tuned[i] + (t - posed[i]) * (tuned[i + 1] - tuned[i]) / (posed[i + 1] - posed[i]), 3)


def blow_fields(f, r, push_at):
    """Adds what an attack record tells of its blow to `f`, from its tuning record `r`: the damage,
    impulse and repel above the weapon's, the ShaQi it costs, the camera shake and the fighter's push
    (from `push_at`)."""
    f.update(addedDamage=r.whole("addedDamage"), addedImpulse=r.whole("addedImpulse"),
             addedRepel=r.whole("addedRepel"))
    cost = r.whole("shaqiConsumption", 0, low=0)
    if cost:
        f["shaqiConsumption"] = cost
    shake = r.number("addedShakeMagnitude", None, low=0)
    if shake is not None:
        f["addedShakeMagnitude"] = shake
    shake_dir = r.vector("shakeDirection", 2, [1, 0])
    if list(shake_dir) != [1, 0]:
        f["shakeDirection"] = list(shake_dir)
    f["shiftTriggerList"] = shift(push_at, *tuned_push(r))
    return f


def unwind(clip, t, pose):
    """After a full turn: the same pose a turn back, one hundredth of a second later, so that the
    clip (and any cross-fade out of it) goes on from a small angle instead of spinning back."""
    clip.key(t + 0.01, pose.copy(brot=pose.brot + 360), "step")


def cycle(clip, poses, interp="easeInOut"):
    n = len(poses)
    for i, p in enumerate(poses):
        clip.key(clip.length * i / n, p, None if i == 0 else interp)
    clip.key(clip.length, poses[0], interp)
    return clip


# --- the three sets' arm styles ------------------------------------------------------------------

def arms(style, kind="rest", phase=0.0):
    """Arm angles for a weapon style in a locomotion pose."""
    s = math.sin(phase * 2 * math.pi)
    if style == "Stand":
        if kind == "run":
            return dict(arm_r=(-55 * s - 5, -55 * s + 70), arm_l=(55 * s - 5, 55 * s + 70))
        if kind == "guard":
            return dict(arm_r=(35, 130), arm_l=(20, 120))
        return dict(arm_r=(12 + 14 * s, 40 + 14 * s), arm_l=(2 - 14 * s, 28 - 14 * s))
    if style == "W1":  # sword in the near hand, point forward and up
        if kind == "run":
            return dict(arm_r=(-40 - 12 * s, 15 - 12 * s), blade=-120, arm_l=(45 * s, 45 * s + 75))
        if kind == "guard":
            return dict(arm_r=(40, 95), blade=150, arm_l=(30, 115))
        return dict(arm_r=(22 + 4 * s, 72 + 4 * s), blade=132 + 3 * s, arm_l=(8 - 8 * s, 48 - 8 * s))
    # W2: the heavy blade rests on the near shoulder, or is carried low behind when running
    if kind == "run":
        return dict(arm_r=(-30 - 8 * s, 10 - 8 * s), blade=-110, arm_l=(40 * s, 40 * s + 80))
    if kind == "guard":
        return dict(arm_r=(55, 115), blade=165, arm_l=(48, 120))
    return dict(arm_r=(30 + 3 * s, 110 + 3 * s), blade=-135 + 3 * s, arm_l=(28 - 3 * s, 98 - 3 * s))


def weapon_tracks(clip, style, draw_at=None, sheath_at=None):
    """Which weapon shows in hand and which on the back."""
    if style == "Stand":
        return clip
    hand, back = (W1, W1_BACK) if style == "W1" else (W2, W2_BACK)
    if draw_at is not None:
        clip.on(hand, (0, False), (draw_at, True)).on(back, (0, True), (draw_at, False))
    elif sheath_at is not None:
        clip.on(hand, (0, True), (sheath_at, False)).on(back, (0, False), (sheath_at, True))
    else:
        clip.on(hand, (0, True)).on(back, (0, False))
    return clip


# --- locomotion ------------------------------------------------------------------------------------

def dodge_tuning(name):
    return TUNING["dodges"].rec(name)


def dodge_box(clip, name):
    """The perfect-dodge volume, open from the dodge's start for its tuned window."""
    window = dodge_tuning(name).number("perfectDodgeWindow", above=0, high=clip.length)
    clip.on(DODGE_BOX, (0, True), (window, False))


def idle_pose(style, phase):
    s = math.sin(phase * 2 * math.pi)
    crouch = {"Stand": 0.55, "W1": 0.95, "W2": 1.1}[style]
    return P(body=(0, BODY_Y - crouch - 0.18 * s), torso=-5 - 1.2 * s, head=5 + s,
             foot_r=(2.5 if style != "Stand" else 2.0, ANKLE_Y), foot_l=(-2.6 if style != "Stand" else -1.8, ANKLE_Y),
             sole_l=0, scarf=(-66 + 5 * s, -52 + 9 * s), **arms(style, "rest", phase))


def walk_poses(style, stride, back=False, guard=False):
    """Four keys of a walk cycle: contact right, passing, contact left, passing."""
    out = []
    for i in range(4):
        ph = i / 4.0
        a = math.cos(ph * 2 * math.pi)  # +1: right foot forward
        lift_r = max(0.0, math.sin(ph * 2 * math.pi)) * (1.4 if not back else 1.0)
        lift_l = max(0.0, -math.sin(ph * 2 * math.pi)) * (1.4 if not back else 1.0)
        bob = 0.35 * abs(math.sin(ph * 2 * math.pi))
        fr = (stride * 0.5 * a + 0.3, ANKLE_Y + lift_r)
        fl = (-stride * 0.5 * a - 0.3, ANKLE_Y + lift_l)
        if back:
            fr, fl = (fr[0] * 0.85 + 0.4, fr[1]), (fl[0] * 0.85 - 0.2, fl[1])
        kind = "guard" if guard else "rest"
        p = P(body=(0.2 if not back else -0.3, BODY_Y - 0.9 + bob), torso=-7 if not back else 0, head=6,
              foot_r=fr, foot_l=fl, sole_r=8 * lift_r, sole_l=8 * lift_l,
              scarf=(-55 + 6 * a, -45 + 10 * a) if not back else (-20, -10),
              **arms(style, kind, ph + 0.25))
        out.append(p)
    return out


def run_poses(style):
    out = []
    for i in range(4):
        ph = i / 4.0
        a = math.cos(ph * 2 * math.pi)
        sn = math.sin(ph * 2 * math.pi)
        flight = abs(sn)
        fr = (7.0 * a + 1.0, ANKLE_Y + max(0, sn) * 3.2 + 0.3 * flight)
        fl = (-7.0 * a + 1.0, ANKLE_Y + max(0, -sn) * 3.2 + 0.3 * flight)
        p = P(body=(1.0, BODY_Y - 1.1 + 0.7 * flight), brot=-3, torso=-16, head=12,
              foot_r=fr, foot_l=fl, sole_r=-20 * max(0, sn) + 10 * a, sole_l=-20 * max(0, -sn) - 10 * a,
              scarf=(-98 + 5 * sn, -92 - 8 * sn), **arms(style, "run", ph + 0.25))
        out.append(p)
    return out


def locomotion(style, prefix, recs):
    """Clips and records every set has."""
    L = {}

    def clip(name, length, loop=False):
        return Clip(prefix + name, length, loop)

    def rec(key, clip_path, tag, **fields):
        recs[key] = record(clip_path, tag, **fields)
        L[key] = clip_path

    idle = cycle(weapon_tracks(clip("Idle", 2.0, True), style), [idle_pose(style, 0.25), idle_pose(style, 0.75)])
    rec("Idle", idle.write(), "Idle")

    walk = cycle(weapon_tracks(clip("WalkFront", 0.6, True), style), walk_poses(style, 7.8), "linear")
    rec("WalkFront", walk.write(), "FrontWalk")
    back = cycle(weapon_tracks(clip("WalkBack", 0.7, True), style), list(reversed(walk_poses(style, 6.0, True, True))),
                 "linear")
    rec("WalkBack", back.write(), "BackWalk")

    run = cycle(weapon_tracks(clip("Run", 0.44, True), style), run_poses(style), "linear")
    rec("Run", run.write(), "Run")

    # Run end: skid on the front foot (the speed target drops to walking at 30 %), then settle into
    # the idle pose, reached before 90 %.
    rest = idle_pose(style, 0.25)
    skid = P(body=(-1.0, BODY_Y - 2.4), brot=6, torso=4, head=-4, foot_r=(5.2, ANKLE_Y), foot_l=(-2.4, ANKLE_Y + 0.2),
             sole_r=-18, sole_l=10, scarf=(-70, -30), **arms(style, "guard"))
    slide = skid.copy(body=(-0.6, BODY_Y - 2.0), brot=3, torso=0, scarf=(20, 60))
    end = clip("RunEnd", 0.6)
    weapon_tracks(end, style)
    end.key(0, run_poses(style)[0]).key(0.1, skid, "easeInOut").key(0.26, slide).key(0.5, rest, "easeInOut") \
        .key(0.6, rest)
    rec("RunEnd", end.write(), "RunEnd")

    # Run turn: plant, pivot low into the new direction, push off; back into the run at 80 %.
    turn = clip("RunTurn", 0.36)
    weapon_tracks(turn, style)
    plant = P(body=(-1.2, BODY_Y - 2.8), brot=-8, torso=-18, head=10, foot_r=(3.5, ANKLE_Y), foot_l=(-4.8, ANKLE_Y + 0.4),
              sole_r=0, sole_l=-15, scarf=(60, 100), **arms(style, "guard"))
    push = plant.copy(body=(0.8, BODY_Y - 2.0), brot=-6, torso=-20, foot_r=(4.0, ANKLE_Y + 0.6), foot_l=(-5.0, ANKLE_Y + 1.0),
                      sole_l=-40, scarf=(-20, -5))
    turn.key(0, plant).key(0.14, plant.copy(body=(-0.6, BODY_Y - 3.0))).key(0.26, push, "easeInOut") \
        .key(0.36, run_poses(style)[1], "easeInOut")
    rec("RunTurn", turn.write(), "RunTurn")

    # Front dodge: a low roll forward. Cancellable from 50 %, over at 97 %.
    d = clip("DodgeFront", 0.5)
    weapon_tracks(d, style)
    crouch = P(body=(0.5, BODY_Y - 3.0), brot=-10, torso=-25, head=10, foot_r=(3.0, ANKLE_Y), foot_l=(-2.5, ANKLE_Y + 0.5),
               sole_l=-25, scarf=(-80, -60), **arms(style, "guard"))
    tuck = dict(leg_r=(100, -20), leg_l=(95, -30), torso=-45, head=-20, arm_r=(110, 30), arm_l=(100, 20),
                blade=None if style == "Stand" else 0)
    roll1 = P(body=(2.0, 5.0), brot=-120, scarf=(40, 60), **tuck)
    roll2 = P(body=(3.0, 4.6), brot=-240, scarf=(-140, -160), **tuck)
    roll3 = P(body=(3.0, 4.8), brot=-360, scarf=(-100, -120), **tuck)
    rise = P(body=(1.0, BODY_Y - 2.4), brot=0, torso=-12, head=6, foot_r=(3.2, ANKLE_Y), foot_l=(-2.8, ANKLE_Y),
             scarf=(-100, -110), **arms(style, "guard"))
    d.key(0, crouch).key(0.07, roll1).key(0.15, roll2).key(0.24, roll3)
    unwind(d, 0.24, roll3)
    d.key(0.36, rise, "easeInOut").key(0.5, idle_pose(style, 0.25), "easeInOut")
    dodge_box(d, "DodgeFront")
    rec("DodgeFront", d.write(), "FrontDodge", shiftTriggerList=shift(0.02, *tuned_push(dodge_tuning("DodgeFront"))))

    db = clip("DodgeBack", 0.45)
    weapon_tracks(db, style)
    lean = P(body=(-0.8, BODY_Y - 2.2), brot=8, torso=6, head=-6, foot_r=(2.2, ANKLE_Y), foot_l=(-3.2, ANKLE_Y),
             scarf=(20, 50), **arms(style, "guard"))
    hop = P(body=(-1.5, BODY_Y + 0.6), brot=10, torso=4, head=-4, foot_r=(1.5, ANKLE_Y + 2.0), foot_l=(-3.5, ANKLE_Y + 1.2),
            sole_r=20, sole_l=10, scarf=(40, 80), **arms(style, "guard"))
    land = P(body=(-0.6, BODY_Y - 2.6), brot=0, torso=-12, head=8, foot_r=(3.0, ANKLE_Y), foot_l=(-3.4, ANKLE_Y),
             scarf=(10, 40), **arms(style, "guard"))
    db.key(0, lean).key(0.08, hop, "easeInOut").key(0.22, land, "easeInOut").key(0.45, idle_pose(style, 0.25), "easeInOut")
    dodge_box(db, "DodgeBack")
    rec("DodgeBack", db.write(), "BackDodge", shiftTriggerList=shift(0.02, *tuned_push(dodge_tuning("DodgeBack"))))

    # Jump: push off, tuck, then hold an open airborne pose that reads while falling.
    j = clip("Jump", 0.5)
    weapon_tracks(j, style)
    load = P(body=(0.3, BODY_Y - 2.4), torso=-14, head=8, foot_r=(2.2, ANKLE_Y), foot_l=(-2.0, ANKLE_Y),
             scarf=(-40, -20), **arms(style, "guard"))
    up = P(body=(0.3, BODY_Y + 0.4), torso=-6, head=10, leg_r=(20, -5), leg_l=(-15, -30), sole_r=-20, sole_l=-40,
           scarf=(-20, 10), arm_r=(150, 170) if style == "Stand" else arms(style, "guard")["arm_r"],
           arm_l=(140, 165), blade=arms(style, "guard").get("blade"))
    tuck_p = P(body=(0.3, BODY_Y + 0.2), torso=-10, head=6, leg_r=(95, 10), leg_l=(70, -20), sole_r=10, sole_l=-10,
               scarf=(10, 50), **arms(style, "guard"))
    air = P(body=(0.3, BODY_Y), torso=-4, head=4, leg_r=(45, 5), leg_l=(-20, -45), sole_r=10, sole_l=-30,
            scarf=(140, 160), arm_r=(60, 110) if style == "Stand" else arms(style, "guard")["arm_r"],
            arm_l=(-40, 10), blade=arms(style, "guard").get("blade"))
    j.key(0, load).key(0.08, up, "easeInOut").key(0.24, tuck_p, "easeInOut").key(0.5, air, "easeInOut")
    rec("Jump", j.write(), "Jump")

    f = clip("Fall", 0.5, True)
    weapon_tracks(f, style)
    cycle(f, [air, air.copy(arm_l=(-55, -5), leg_l=(-25, -55), scarf=(165, 175))])
    rec("Fall", f.write(), "Fall")

    # Heavy landing: hit the ground hard, one hand down, hold, rise; idle at 98 %.
    lc = clip("Land", 0.7)
    weapon_tracks(lc, style)
    impact = P(body=(0.6, 3.9), brot=-8, torso=-30, head=20, foot_r=(3.6, ANKLE_Y), foot_l=(-3.4, ANKLE_Y),
               sole_l=-10, scarf=(150, 170), arm_r=(60, 80) if style == "Stand" else arms(style, "guard")["arm_r"],
               arm_l=(40, 10), blade=-100 if style != "Stand" else None)
    lc.key(0, air).key(0.05, impact).key(0.32, impact.copy(body=(0.6, 4.2), torso=-26, scarf=(-40, -20)), "easeInOut") \
        .key(0.62, idle_pose(style, 0.25), "easeInOut").key(0.7, idle_pose(style, 0.25))
    rec("Land", lc.write(), "Land")

    # Recoils. The push entries are rewritten by every hit; these are the authored defaults.
    def hurt(name, tag, length, snap, push):
        h = clip(name, length)
        weapon_tracks(h, style)
        h.recoil(idle_pose(style, 0.25), snap, length * 0.45, BODY_Y - 1.4)
        rec(name, h.write(), tag, shiftTriggerList=shift(0.05, push, 5))

    g = arms(style, "guard")
    hurt("HurtBackDown", "HurtBackDown", 0.45,
         P(body=(-1.2, BODY_Y - 1.8), brot=10, torso=14, head=-18, foot_r=(3.0, ANKLE_Y), foot_l=(-3.0, ANKLE_Y + 0.3),
           scarf=(40, 70), arm_r=(g["arm_r"][0] - 30, g["arm_r"][1] - 40), arm_l=(-20, 10), blade=g.get("blade")), -40)
    hurt("HurtBackTop", "HurtBackTop", 0.45,
         P(body=(-0.8, BODY_Y - 0.9), brot=6, torso=22, head=-28, foot_r=(2.6, ANKLE_Y), foot_l=(-2.6, ANKLE_Y),
           scarf=(60, 90), arm_r=(g["arm_r"][0] - 50, g["arm_r"][1] - 60), arm_l=(-40, -10), blade=g.get("blade")), -40)
    hurt("HurtFront", "HurtFront", 0.45,
         P(body=(1.2, BODY_Y - 1.7), brot=-12, torso=-22, head=20, foot_r=(3.4, ANKLE_Y), foot_l=(-2.2, ANKLE_Y + 0.6),
           sole_l=-20, scarf=(-140, -160), arm_r=(-30, 0), arm_l=(-50, -20), blade=g.get("blade")), 40)
    hh = clip("HurtHeavy", 0.9)
    weapon_tracks(hh, style)
    thrown = P(body=(-2.5, BODY_Y - 1.0), brot=22, torso=18, head=-25, leg_r=(60, 20), leg_l=(20, -20),
               scarf=(60, 100), arm_r=(-60, -30), arm_l=(-90, -60), blade=g.get("blade"))
    down = P(body=(-1.5, 4.2), brot=12, torso=10, head=-5, foot_r=(3.5, ANKLE_Y), foot_l=(-3.8, ANKLE_Y),
             scarf=(-30, -10), arm_r=(40, 10), arm_l=(-30, 5), blade=g.get("blade"))
    hh.knock_down(idle_pose(style, 0.25), thrown, 0.3, down, 0.55, (-1.2, 4.5))
    rec("HurtHeavy", hh.write(), "HurtHeavy", shiftTriggerList=shift(0.05, -70, 4))

    # Medicine: reach the gourd at the belt, drink with the head back, put it away. The drink can be
    # cancelled from 70 %, and it ends at 98 %.
    m = clip("Medicine", 1.2)
    weapon_tracks(m, style)
    rest = idle_pose(style, 0.25)
    reach = rest.copy(arm_l=(-25, 30), torso=-8, head=10)
    lift = rest.copy(arm_l=(95, 200), hand_l=200, torso=-2, head=-8)
    drink = rest.copy(arm_l=(110, 215), hand_l=225, torso=6, head=-26, body=(-0.3, BODY_Y - 0.9))
    lower = rest.copy(arm_l=(20, 80), torso=-6, head=6)
    m.key(0, rest).key(0.18, reach, "easeInOut").key(0.36, lift, "easeInOut").key(0.55, drink, "easeInOut") \
        .key(0.78, drink.copy(head=-30)).key(0.92, lower, "easeInOut").key(1.12, rest, "easeInOut").key(1.2, rest)
    m.on(GOURD, (0, False), (0.17, True), (1.0, False))
    rec("Medicine", m.write(), "Medicine")
    return L


def equip_clips(style, prefix, recs):
    hand_back = (-60, 170)
    rest_stand = idle_pose("Stand", 0.25)
    ready = idle_pose(style, 0.25)
    e = Clip(prefix + "Equip", 0.45)
    weapon_tracks(e, style, draw_at=0.16)
    reach = rest_stand.copy(arm_r=(150, 200), hand_r=210, blade=200, torso=-2, head=-6)
    sweep = ready.copy(arm_r=(80, 120), blade=60, torso=-10)
    e.key(0, rest_stand).key(0.15, reach, "easeInOut").key(0.3, sweep, "easeInOut").key(0.45, ready, "easeInOut")
    recs["Equip"] = record(e.write(), "Equip",
                           audioInfoList=[{"audioClip": "Audio/Clips/SwitchWeapon1", "audioTriggerTime": 0.15}])
    u = Clip(prefix + "Unequip", 0.6)
    weapon_tracks(u, style, sheath_at=0.3)
    u.key(0, ready).key(0.14, ready.copy(arm_r=(120, 170), blade=150), "easeInOut") \
        .key(0.29, reach.copy(arm_r=hand_back, blade=200), "easeInOut") \
        .key(0.6, rest_stand, "easeInOut")
    recs["Unequip"] = record(u.write(), "Unequip",
                             audioInfoList=[{"audioClip": "Audio/Clips/SwitchWeapon2", "audioTriggerTime": 0.28}])


# --- attacks ---------------------------------------------------------------------------------------

def attack(style, prefix, recs, name, length, keys, hit, *, push_at, sound=None, sound_at=0.0, tell="LeftAtk"):
    """`length`, `keys` ([(t, pose, interp)]) and `hit` ([(on, off)] windows of the hit volume and
    swing trail) are the timing the attack was posed on; its record in the tuning table gives the
    timing the clip gets, and the keys, the swing sound (`sound_at`) and the push (`push_at`) move
    with it (see Timing). `tell`: the side the blow comes from (a ParryDir), whose telegraph opens
    with the swing."""
    r = TUNING[style].rec("attacks").rec(name)
    timing = Timing(r, length, hit)
    length, hit = timing.length, timing.hits
    c = Clip(prefix + name, length)
    weapon_tracks(c, style)
    last = None
    for t, p, ip in keys:
        if p is UNWIND:
            p = last.copy(brot=last.brot + 360)
        c.key(timing.at(t), p, ip)
        last = p
    hit_bone, trail = (W1_HIT, W1_TRAIL) if style == "W1" else (W2_HIT, W2_TRAIL)
    on = [(0, False)]
    tr = [(0, False)]
    for a, b in hit:
        on += [(a, True), (b, False)]
        tr += [(max(0.001, a - 0.03), True), (min(length, b + 0.05), False)]
    c.on(hit_bone, *on).on(trail, *tr)
    # The telegraph opens a little ahead of the first hit window and closes with the last one.
    first, last_off = hit[0][0], hit[-1][1]
    c.on(TELLS[style] + "/" + tell, (0, False), (max(0.001, first - min(0.08, first * 0.5)), True), (last_off, False))
    f = blow_fields(record(c.write(), "Idle", "Attack", atkType=r.choice("atkType", ("Light", "Heavy", "Shadow")),
                           nextComboTime=timing.next_combo, isEndAtk=r.flag("isEndAtk", False)),
                    r, timing.at(push_at))
    if sound:
        f["audioInfoList"] = [{"audioClip": "Audio/Clips/" + sound, "audioTriggerTime": timing.at(sound_at)}]
    recs[name] = f
    return name


UNWIND = object()  # in an attack's key list: the key before, a full turn back (see unwind)


def stance(**kw):
    base = dict(body=(0.6, BODY_Y - 1.6), torso=-10, head=8, foot_r=(3.6, ANKLE_Y), foot_l=(-3.2, ANKLE_Y),
                scarf=(-60, -40))
    base.update(kw)
    return P(**base)


def sword_attacks(recs):
    s, pre = "W1", "W1_"
    ready = idle_pose(s, 0.25)
    # Light 1: a quick rising cut.
    l1 = [(0, ready, None),
          (0.07, stance(arm_r=(-20, 20), blade=-30, torso=-2, scarf=(-40, -30)), "easeInOut"),
          (0.14, stance(arm_r=(110, 130), blade=150, torso=-14, body=(1.4, BODY_Y - 1.8), sx=0.55, scarf=(-90, -80)), None),
          (0.22, stance(arm_r=(120, 150), blade=175, torso=-12, body=(1.6, BODY_Y - 1.8), scarf=(-80, -60)), None),
          (0.5, ready, "easeInOut")]
    attack(s, pre, recs, "Light1", 0.5, l1, [(0.08, 0.18)], push_at=0.06, sound="SwingLight1", sound_at=0.06,
           tell="BottomAtk")
    # Light 2: a falling diagonal cut back down.
    l2 = [(0, l1[3][1], None),
          (0.08, stance(arm_r=(150, 175), blade=200, torso=-4, head=4), "easeInOut"),
          (0.16, stance(arm_r=(60, 40), blade=-20, torso=-20, body=(1.6, BODY_Y - 2.2), sx=0.55, scarf=(-100, -90)), None),
          (0.24, stance(arm_r=(40, 20), blade=-45, torso=-18, body=(1.8, BODY_Y - 2.2)), None),
          (0.5, ready, "easeInOut")]
    attack(s, pre, recs, "Light2", 0.5, l2, [(0.09, 0.2)], push_at=0.07, sound="SwingLight2", sound_at=0.07,
           tell="TopAtk")
    # Light 3: a flat sweep.
    l3 = [(0, l2[3][1], None),
          (0.1, stance(arm_r=(-10, 80), blade=-80, torso=4, head=0, body=(0.2, BODY_Y - 1.6)), "easeInOut"),
          (0.18, stance(arm_r=(85, 90), blade=95, torso=-18, body=(1.8, BODY_Y - 2.0), sx=0.5, scarf=(-95, -100)), None),
          (0.27, stance(arm_r=(95, 110), blade=130, torso=-22, body=(2.0, BODY_Y - 2.0)), None),
          (0.55, ready, "easeInOut")]
    attack(s, pre, recs, "Light3", 0.55, l3, [(0.11, 0.22)], push_at=0.08, sound="SwingLight3", sound_at=0.09,
           tell="LeftAtk")
    # Light 4: a lunging thrust that ends the chain.
    l4 = [(0, l3[3][1], None),
          (0.12, stance(arm_r=(60, 20), blade=95, torso=2, body=(-0.4, BODY_Y - 2.2), foot_r=(3.0, ANKLE_Y),
                        foot_l=(-4.0, ANKLE_Y), arm_l=(100, 130)), "easeInOut"),
          (0.2, stance(arm_r=(92, 90), blade=90, torso=-28, body=(3.0, BODY_Y - 3.0), foot_r=(7.0, ANKLE_Y),
                       foot_l=(-4.5, ANKLE_Y), sole_l=-20, arm_l=(-60, -40), sx=0.45, scarf=(-100, -95)), None),
          (0.36, stance(arm_r=(92, 90), blade=90, torso=-26, body=(3.0, BODY_Y - 3.0), foot_r=(7.0, ANKLE_Y),
                        foot_l=(-4.5, ANKLE_Y), sole_l=-20, arm_l=(-60, -40), scarf=(-80, -60)), None),
          (0.7, ready, "easeInOut")]
    attack(s, pre, recs, "Light4", 0.7, l4, [(0.14, 0.28)], push_at=0.13, sound="SwingLight1", sound_at=0.13,
           tell="EndAtk")

    # Heavy 1: an overhead cleave.
    h1 = [(0, ready, None),
          (0.22, stance(arm_r=(185, 200), blade=215, arm_l=(170, 195), torso=8, head=-6, body=(-0.4, BODY_Y - 1.0),
                        scarf=(-30, -10)), "easeInOut"),
          (0.3, stance(arm_r=(95, 60), blade=40, arm_l=(85, 55), torso=-30, body=(2.2, BODY_Y - 3.2),
                       foot_r=(5.5, ANKLE_Y), sx=0.4, scarf=(-120, -130)), None),
          (0.42, stance(arm_r=(60, 30), blade=10, arm_l=(55, 25), torso=-30, body=(2.4, BODY_Y - 3.4),
                        foot_r=(5.5, ANKLE_Y), scarf=(-80, -60)), None),
          (0.8, ready, "easeInOut")]
    attack(s, pre, recs, "Heavy1", 0.8, h1, [(0.25, 0.38)], push_at=0.24, sound="SwingHeavy1", sound_at=0.22,
           tell="TopAtk")
    # Heavy 2: a wide horizontal cleave with a step.
    h2 = [(0, h1[3][1], None),
          (0.2, stance(arm_r=(-40, 40), blade=-90, arm_l=(-20, 50), torso=10, head=0, body=(-0.6, BODY_Y - 1.8),
                       scarf=(-20, 0)), "easeInOut"),
          (0.28, stance(arm_r=(88, 95), blade=92, arm_l=(70, 90), torso=-24, body=(2.4, BODY_Y - 2.4),
                        foot_r=(6.0, ANKLE_Y), sx=0.4, scarf=(-110, -110)), None),
          (0.4, stance(arm_r=(110, 140), blade=170, arm_l=(80, 110), torso=-26, body=(2.6, BODY_Y - 2.4),
                       foot_r=(6.0, ANKLE_Y), scarf=(-90, -80)), None),
          (0.75, ready, "easeInOut")]
    attack(s, pre, recs, "Heavy2", 0.75, h2, [(0.22, 0.36)], push_at=0.2, sound="SwingHeavy2", sound_at=0.2,
           tell="RightAtk")
    # Heavy 3: a leaping spin cut that ends the chain.
    h3 = [(0, h2[3][1], None),
          (0.2, stance(arm_r=(-60, -20), blade=-150, arm_l=(-30, 20), torso=16, body=(-0.8, BODY_Y - 3.0),
                       scarf=(0, 20)), "easeInOut"),
          (0.34, P(body=(1.5, BODY_Y + 2.0), brot=-180, torso=-10, head=0, leg_r=(110, 20), leg_l=(80, -10),
                   arm_r=(80, 90), blade=90, arm_l=(60, 60), sx=0.35, scarf=(60, 90)), None),
          (0.46, P(body=(2.5, BODY_Y - 0.5), brot=-350, torso=-20, head=6, foot_r=(6.0, ANKLE_Y + 1.0), foot_l=(-2.0, ANKLE_Y + 1.5),
                   arm_r=(70, 30), blade=0, arm_l=(40, 20), sx=0.4, scarf=(-110, -120)), None),
          (0.47, UNWIND, "step"),
          (0.62, stance(arm_r=(60, 20), blade=-10, arm_l=(40, 20), torso=-30, body=(2.5, BODY_Y - 3.6), foot_r=(6.5, ANKLE_Y),
                        scarf=(-60, -40)), None),
          (1.0, ready, "easeInOut")]
    attack(s, pre, recs, "Heavy3", 1.0, h3, [(0.3, 0.5)], push_at=0.22, sound="SwingHeavy1", sound_at=0.24,
           tell="EndAtk")
    # Launch: sink low, then a two-handed rising cut that leaves the ground with the blade.
    la = [(0, ready, None),
          (0.16, stance(arm_r=(-30, -60), blade=-150, arm_l=(-10, 30), torso=-20, body=(0.4, BODY_Y - 3.4),
                        foot_r=(4.0, ANKLE_Y), scarf=(-40, -20)), "easeInOut"),
          (0.22, stance(arm_r=(140, 170), blade=190, arm_l=(120, 160), torso=-2, head=-6, body=(1.6, BODY_Y + 0.6),
                        foot_r=(4.5, ANKLE_Y + 0.8), foot_l=(-2.5, ANKLE_Y + 1.2), sx=0.45, scarf=(-120, -140)), None),
          (0.32, stance(arm_r=(170, 190), blade=200, arm_l=(150, 180), torso=4, body=(1.8, BODY_Y + 1.0),
                        foot_r=(4.0, ANKLE_Y + 0.8), foot_l=(-2.0, ANKLE_Y + 1.6), scarf=(-90, -70)), None),
          (0.7, ready, "easeInOut")]
    attack(s, pre, recs, "Launch", 0.7, la, [(0.17, 0.3)], push_at=0.15, sound="SwingHeavy2", sound_at=0.15,
           tell="BottomAtk")
    return ["Light1", "Light2", "Light3", "Light4"], ["Heavy1", "Heavy2", "Heavy3"]


def blade_attacks(recs):
    s, pre = "W2", "W2_"
    ready = idle_pose(s, 0.25)
    # Light 1: off the shoulder, a heavy diagonal chop.
    l1 = [(0, ready, None),
          (0.12, stance(arm_r=(170, 200), blade=-160, arm_l=(150, 190), torso=6, head=-4, scarf=(-40, -20)), "easeInOut"),
          (0.22, stance(arm_r=(80, 45), blade=30, arm_l=(70, 40), torso=-24, body=(1.8, BODY_Y - 2.6), foot_r=(5.0, ANKLE_Y),
                        sx=0.5, scarf=(-100, -100)), None),
          (0.34, stance(arm_r=(55, 25), blade=-5, arm_l=(50, 20), torso=-24, body=(2.0, BODY_Y - 2.8), foot_r=(5.0, ANKLE_Y),
                        scarf=(-80, -60)), None),
          (0.7, ready, "easeInOut")]
    attack(s, pre, recs, "Light1", 0.7, l1, [(0.14, 0.28)], push_at=0.12, sound="SwingLight2", sound_at=0.12,
           tell="TopAtk")
    # Light 2: swing it back up across the body.
    l2 = [(0, l1[3][1], None),
          (0.1, stance(arm_r=(20, -20), blade=-60, arm_l=(10, -10), torso=-10, body=(1.0, BODY_Y - 2.4)), "easeInOut"),
          (0.2, stance(arm_r=(130, 160), blade=170, arm_l=(120, 150), torso=-6, body=(2.0, BODY_Y - 2.0), sx=0.5,
                       scarf=(-100, -90)), None),
          (0.32, stance(arm_r=(150, 185), blade=200, arm_l=(140, 175), torso=-2, body=(2.2, BODY_Y - 1.8), scarf=(-80, -60)),
           None),
          (0.7, ready, "easeInOut")]
    attack(s, pre, recs, "Light2", 0.7, l2, [(0.12, 0.26)], push_at=0.1, sound="SwingLight3", sound_at=0.1,
           tell="BottomAtk")
    # Light 3: a full turn and a flat sweep.
    l3 = [(0, l2[3][1], None),
          (0.14, stance(arm_r=(-40, 30), blade=-100, arm_l=(-30, 40), torso=12, body=(-0.6, BODY_Y - 2.2), scarf=(0, 10)),
           "easeInOut"),
          (0.26, stance(arm_r=(90, 92), blade=92, arm_l=(80, 95), torso=-26, body=(2.6, BODY_Y - 2.8), foot_r=(6.5, ANKLE_Y),
                        sx=0.4, scarf=(-110, -115)), None),
          (0.4, stance(arm_r=(115, 150), blade=160, arm_l=(100, 140), torso=-28, body=(2.8, BODY_Y - 2.8),
                       foot_r=(6.5, ANKLE_Y), scarf=(-90, -80)), None),
          (0.85, ready, "easeInOut")]
    attack(s, pre, recs, "Light3", 0.85, l3, [(0.17, 0.34)], push_at=0.15, sound="SwingLight1", sound_at=0.15,
           tell="LeftAtk")
    # Light 4: draw the blade back to the hip and drive it forward in a lunge that ends the chain.
    l4 = [(0, l3[3][1], None),
          (0.16, stance(arm_r=(-30, 40), blade=90, arm_l=(-10, 50), torso=4, body=(-0.6, BODY_Y - 2.4),
                        foot_r=(3.0, ANKLE_Y), foot_l=(-4.2, ANKLE_Y), scarf=(-30, -10)), "easeInOut"),
          (0.24, stance(arm_r=(92, 90), blade=90, arm_l=(85, 88), torso=-30, body=(3.4, BODY_Y - 3.2),
                        foot_r=(7.5, ANKLE_Y), foot_l=(-5.0, ANKLE_Y), sole_l=-20, sx=0.4, scarf=(-100, -95)), None),
          (0.42, stance(arm_r=(92, 90), blade=90, arm_l=(85, 88), torso=-28, body=(3.4, BODY_Y - 3.2),
                        foot_r=(7.5, ANKLE_Y), foot_l=(-5.0, ANKLE_Y), sole_l=-20, scarf=(-80, -60)), None),
          (0.85, ready, "easeInOut")]
    attack(s, pre, recs, "Light4", 0.85, l4, [(0.18, 0.34)], push_at=0.17, sound="SwingLight1", sound_at=0.16,
           tell="EndAtk")
    # Heavy 1: a rising two-handed smash from the ground.
    h1 = [(0, ready, None),
          (0.3, stance(arm_r=(-50, -10), blade=-170, arm_l=(-40, 0), torso=14, head=-4, body=(-1.0, BODY_Y - 3.2),
                       scarf=(-10, 10)), "easeInOut"),
          (0.4, stance(arm_r=(150, 190), blade=200, arm_l=(140, 180), torso=-6, body=(2.2, BODY_Y - 0.8), foot_r=(5.0, ANKLE_Y),
                       sx=0.35, scarf=(-120, -130)), None),
          (0.5, stance(arm_r=(90, 50), blade=20, arm_l=(80, 45), torso=-34, body=(2.6, BODY_Y - 3.6), foot_r=(6.0, ANKLE_Y),
                       sx=0.4, scarf=(-100, -110)), None),
          (0.64, stance(arm_r=(60, 20), blade=-10, arm_l=(55, 15), torso=-34, body=(2.6, BODY_Y - 3.8), foot_r=(6.0, ANKLE_Y),
                        scarf=(-70, -50)), None),
          (1.05, ready, "easeInOut")]
    attack(s, pre, recs, "Heavy1", 1.05, h1, [(0.33, 0.56)], push_at=0.32, sound="SwingHeavy2", sound_at=0.3,
           tell="BottomAtk")
    # Heavy 2: lift it high over the head and bring it straight down.
    h2 = [(0, h1[4][1], None),
          (0.12, stance(arm_r=(120, 150), blade=165, arm_l=(110, 145), torso=2, body=(0.2, BODY_Y - 1.4),
                        scarf=(-40, -20)), "easeInOut"),
          (0.32, stance(arm_r=(190, 210), blade=215, arm_l=(180, 205), torso=10, head=-6, body=(-0.6, BODY_Y - 0.8),
                        scarf=(-20, 0)), "easeInOut"),
          (0.4, stance(arm_r=(100, 70), blade=60, arm_l=(90, 65), torso=-30, body=(2.4, BODY_Y - 3.4),
                       foot_r=(6.0, ANKLE_Y), sx=0.35, scarf=(-120, -130)), None),
          (0.5, stance(arm_r=(60, 25), blade=-5, arm_l=(55, 20), torso=-38, body=(2.6, BODY_Y - 4.0),
                       foot_r=(6.0, ANKLE_Y), scarf=(-70, -50)), None),
          (1.0, ready, "easeInOut")]
    attack(s, pre, recs, "Heavy2", 1.0, h2, [(0.35, 0.52)], push_at=0.33, sound="SwingHeavy1", sound_at=0.32,
           tell="TopAtk")
    # Heavy 3: wind it far back and sweep it flat across the whole front.
    h3 = [(0, h2[4][1], None),
          (0.3, stance(arm_r=(-70, -40), blade=-100, arm_l=(-50, -20), torso=18, body=(-1.0, BODY_Y - 2.4),
                       foot_l=(-4.0, ANKLE_Y), scarf=(0, 20)), "easeInOut"),
          (0.4, stance(arm_r=(85, 92), blade=95, arm_l=(75, 90), torso=-26, body=(2.6, BODY_Y - 2.6),
                       foot_r=(6.5, ANKLE_Y), sx=0.3, scarf=(-110, -115)), None),
          (0.52, stance(arm_r=(120, 150), blade=150, arm_l=(105, 140), torso=-28, body=(2.8, BODY_Y - 2.6),
                        foot_r=(6.5, ANKLE_Y), scarf=(-90, -80)), None),
          (1.05, ready, "easeInOut")]
    attack(s, pre, recs, "Heavy3", 1.05, h3, [(0.34, 0.54)], push_at=0.32, sound="SwingHeavy2", sound_at=0.32,
           tell="RightAtk")
    # Heavy 4: a spinning cleave that ends the chain.
    h4 = [(0, h3[3][1], None),
          (0.28, stance(arm_r=(200, 220), blade=230, arm_l=(190, 215), torso=10, body=(-0.8, BODY_Y - 1.2), scarf=(-30, 0)),
           "easeInOut"),
          (0.38, P(body=(1.5, BODY_Y - 1.5), brot=-200, torso=-10, head=0, leg_r=(60, 20), leg_l=(30, -10),
                   arm_r=(90, 92), blade=92, arm_l=(85, 90), sx=0.3, scarf=(60, 90)), None),
          (0.5, P(body=(2.8, BODY_Y - 2.5), brot=-355, torso=-30, head=10, foot_r=(6.5, ANKLE_Y), foot_l=(-3.0, ANKLE_Y),
                  arm_r=(70, 40), blade=10, arm_l=(60, 35), sx=0.35, scarf=(-110, -120)), None),
          (0.51, UNWIND, "step"),
          (0.7, stance(arm_r=(55, 20), blade=-15, arm_l=(50, 20), torso=-32, body=(2.8, BODY_Y - 3.8), foot_r=(6.5, ANKLE_Y),
                       scarf=(-60, -40)), None),
          (1.15, ready, "easeInOut")]
    attack(s, pre, recs, "Heavy4", 1.15, h4, [(0.34, 0.56)], push_at=0.3, sound="SwingHeavy1", sound_at=0.3,
           tell="EndAtk")
    return ["Light1", "Light2", "Light3", "Light4"], ["Heavy1", "Heavy2", "Heavy3", "Heavy4"]


def counter_and_insert(style, prefix, recs):
    ready = idle_pose(style, 0.25)
    blade_up = 200 if style == "W1" else -160
    # Follow-up after an enemy's ShaQi broke: a fast double cut; the heavy blade takes a fifth longer.
    k = 1.0 if style == "W1" else 1.2
    ins = [(0, ready, None),
           (0.08 * k, stance(arm_r=(150, 180), blade=blade_up, arm_l=(120, 160), torso=4), "easeInOut"),
           (0.15 * k, stance(arm_r=(70, 40), blade=20, torso=-24, body=(2.0, BODY_Y - 2.6), foot_r=(5.5, ANKLE_Y),
                             sx=0.4, scarf=(-110, -100)), None),
           (0.26 * k, stance(arm_r=(-20, 40), blade=-80, torso=-6, body=(1.6, BODY_Y - 2.0)), "easeInOut"),
           (0.34 * k, stance(arm_r=(95, 100), blade=100, torso=-26, body=(2.6, BODY_Y - 2.6), foot_r=(6.0, ANKLE_Y),
                             sx=0.4, scarf=(-110, -110)), None),
           (0.44 * k, stance(arm_r=(110, 140), blade=160, torso=-26, body=(2.8, BODY_Y - 2.6), foot_r=(6.0, ANKLE_Y)),
            None),
           (0.8 * k, ready, "easeInOut")]
    attack(style, prefix, recs, "Insert", 0.8 * k, ins, [(0.1 * k, 0.18 * k), (0.28 * k, 0.38 * k)], push_at=0.1 * k,
           sound="SwingHeavy2", sound_at=0.1 * k, tell="TopAtk")
    # The perfect counter: gather low, dash with the blade trailing, cut through the enemy as the
    # slide carries past it (the slide takes the first half second), then hold the blade out behind.
    spc = [(0, ready, None),
           (0.1, stance(arm_r=(40, 20), blade=-100, arm_l=(100, 120), torso=-30, body=(1.0, BODY_Y - 3.4),
                        foot_r=(5.0, ANKLE_Y), foot_l=(-4.0, ANKLE_Y), scarf=(-100, -100)), "easeInOut"),
           (0.3, stance(arm_r=(-60, -80), blade=-95, arm_l=(80, 100), torso=-34, body=(2.0, BODY_Y - 3.8),
                        foot_r=(6.5, ANKLE_Y), foot_l=(-5.0, ANKLE_Y), sx=0.3, scarf=(-100, -95)), None),
           (0.42, stance(arm_r=(100, 120), blade=140, arm_l=(-40, -20), torso=-20, body=(2.0, BODY_Y - 2.8),
                         foot_r=(6.0, ANKLE_Y), foot_l=(-4.5, ANKLE_Y), sx=0.4, scarf=(-100, -110)), None),
           (0.52, stance(arm_r=(60, 30), blade=20, arm_l=(-40, -20), torso=-16, body=(1.6, BODY_Y - 2.6),
                         foot_r=(5.5, ANKLE_Y), foot_l=(-4.5, ANKLE_Y), scarf=(-80, -70)), "easeInOut"),
           (0.66, stance(arm_r=(-55, -65), blade=-112, arm_l=(20, 60), torso=-8, head=6, body=(1.2, BODY_Y - 2.2),
                         foot_r=(5.0, ANKLE_Y), foot_l=(-4.0, ANKLE_Y), scarf=(-60, -40)), "easeInOut"),
           (0.88, stance(arm_r=(-52, -62), blade=-110, arm_l=(20, 60), torso=-6, head=6, body=(1.2, BODY_Y - 2.0),
                         foot_r=(5.0, ANKLE_Y), foot_l=(-4.0, ANKLE_Y), scarf=(-40, -25)), None),
           (1.1, ready, "easeInOut")]
    # The slide places the fighter until half a second in; a short skid after it sells the stop.
    attack(style, prefix, recs, "Special", 1.1, spc, [(0.3, 0.46)], push_at=0.52, sound="SwingHeavy1", sound_at=0.28,
           tell="EndAtk")


def parry_clips(style, prefix, recs):
    guard = stance(**{k: v for k, v in arms(style, "guard").items()}, torso=-6, body=(0.3, BODY_Y - 1.8), scarf=(-40, -30))
    hold = Clip(prefix + "ParryHold", 0.8, True)
    weapon_tracks(hold, style)
    cycle(hold, [guard, guard.copy(body=(0.3, BODY_Y - 2.0), scarf=(-48, -40))])
    recs["ParryHold"] = record(hold.write(), "ParryDuration")
    for name, tag, fw in (("ParryStepFront", "ParryFrontMove", True), ("ParryStepBack", "ParryBackMove", False)):
        c = Clip(prefix + name, 0.7, True)
        weapon_tracks(c, style)
        keys = []
        for i, p in enumerate(walk_poses(style, 5.0, back=not fw, guard=True)):
            keys.append(p.copy(torso=-6, head=4, **arms(style, "guard")))
        if not fw:
            keys.reverse()
        cycle(c, keys, "linear")
        recs[name] = record(c.write(), tag)
    # One answer per blow direction, in ParryDir order: EndAtk, LeftAtk, RightAtk, BottomAtk, TopAtk.
    g = arms(style, "guard")
    # Seen from the side, the five sides differ by where the blade meets the blow: upright before the
    # chest for a blow straight on (knocked furthest), tip forward at the shoulder, tip back at the
    # waist, point down before the knees for a rising blow, flat over the head for a falling one.
    answers = [
        ("ParryEnd", dict(arm_r=(55, 100), blade=178), (-1.9, BODY_Y - 2.2)),
        ("ParryLeft", dict(arm_r=(85, 135), blade=150), (-1.2, BODY_Y - 2.0)),
        ("ParryRight", dict(arm_r=(25, 75), blade=205), (-1.2, BODY_Y - 2.2)),
        ("ParryBottom", dict(arm_r=(45, 25), blade=8), (-1.0, BODY_Y - 3.0)),
        ("ParryTop", dict(arm_r=(150, 170), blade=95), (-1.0, BODY_Y - 2.8)),
    ]
    names = []
    for name, a, body in answers:
        c = Clip(prefix + name, 0.5)
        weapon_tracks(c, style)
        knock = guard.copy(body=body, brot=6, torso=6, head=-6, arm_l=g["arm_l"], scarf=(20, 50), **a)
        c.parry_knock(guard, knock, 0.22, knock.copy(body=(-0.8, BODY_Y - 2.0), brot=2, torso=0), guard)
        recs[name] = record(c.write(), "ParrySuccess", shiftTriggerList=shift(0.03, *TUNING["parryPush"]))
        names.append(name)
    return names


# --- records ---------------------------------------------------------------------------------------

LOCO_FIELDS = [("idle_SO", "Idle"), ("move_front_SO", "WalkFront"), ("move_back_SO", "WalkBack"), ("run_SO", "Run"),
               ("run_end_SO", "RunEnd"), ("run_turn_SO", "RunTurn"), ("front_dodge_SO", "DodgeFront"),
               ("back_dodge_SO", "DodgeBack"), ("jump_SO", "Jump"), ("fall_SO", "Fall"), ("land_SO", "Land")]


DOCS = {}  # resource path: document


def write_json(rel, doc):
    DOCS[rel] = doc


BASES = ("lightAttackBasicDamage", "heavyAttackBasicDamage", "lightAttackBasicImpulse", "heavyAttackBasicImpulse",
         "lightAttackBasicRepel", "heavyAttackBasicRepel")


def combos(ref, r, recs):
    """The weapon's combo list from its tuning record `r`, in the table's (lookup) order."""
    c = r.rec("combos")
    out = []
    for name in c.keys():
        moves = c.names(name)
        if len(name) != len(moves) or set(name) - {"0", "1"}:
            c.fail(name, "a combo's name is its inputs, one 0 (light) or 1 (heavy) per attack")
        for n in moves:
            if recs.get(n, {}).get("animationType") != "Attack":
                c.fail(name, "%s is no attack of this weapon" % n)
        out.append({"comboName": name, "comboList": [ref(n) for n in moves]})
    return out


def shaqi_fields(r):
    return {"stopRecoverShaQiDuration": r.number("stopRecoverShaQiDuration", low=0),
            "maxShaQi": r.number("maxShaQi", above=0)}


def build_set(style, folder, prefix):
    recs = {}
    locomotion(style, prefix, recs)
    base = RECORDS + "/" + folder
    ref = lambda n: base + "/" + n
    w = {"weaponState": {"Stand": "Stand", "W1": "Weapon1", "W2": "Weapon2"}[style]}
    for field, n in LOCO_FIELDS:
        w[field] = ref(n)
    w["hurt_back_SOList"] = [ref("HurtBackDown"), ref("HurtBackTop")]
    w["hurt_front_SO"] = ref("HurtFront")
    w["hurt_back_heavy_SO"] = ref("HurtHeavy")
    w["medicine_SO"] = ref("Medicine")
    if style == "Stand":
        # Unarmed, drawing and sheathing are weapon 1's (the weapon drawn first).
        w["equip_SO"] = RECORDS + "/Weapon1/Equip"
        w["unequip_SO"] = RECORDS + "/Weapon1/Unequip"
        w["weaponComboList"] = []
    else:
        equip_clips(style, prefix, recs)
        w["equip_SO"] = ref("Equip")
        w["unequip_SO"] = ref("Unequip")
        answers = parry_clips(style, prefix, recs)
        w["parry_duration_SO"] = ref("ParryHold")
        w["parry_frontmove_SO"] = ref("ParryStepFront")
        w["parry_backmove_SO"] = ref("ParryStepBack")
        w["parry_success_SOList"] = [ref(n) for n in answers]
        counter_and_insert(style, prefix, recs)
        w["insertatk_SOList"] = [ref("Insert")]
        w["specialatk_SOList"] = [ref("Special")]
        (sword_attacks if style == "W1" else blade_attacks)(recs)
        r = TUNING[style]
        w["weaponComboList"] = combos(ref, r, recs)
        w.update({k: r.whole(k) for k in BASES})
        w["baseShakeMagnitude"] = r.number("baseShakeMagnitude", low=0)
    w.update(shaqi_fields(TUNING[style]))
    for name, fields in recs.items():
        write_json(ref(name), {"record": "AnimationSO", "fields": fields})
    write_json(base, {"record": "WeaponSO", "fields": w})


def documents():
    table = tuning.load("player")
    weapons = table.rec("weapons")
    TUNING.update(player=table.rec("player"), dodges=table.rec("dodges"), parryPush=tuned_push(table, "parryPush"),
                  Stand=weapons.rec("Stand"), W1=weapons.rec("Weapon1"), W2=weapons.rec("Weapon2"))
    build_set("Stand", "Stand", "")
    build_set("W1", "Weapon1", "W1_")
    build_set("W2", "Weapon2", "W2_")
    DOCS.update(clip_documents(Clip))
    write_json("Character/Player", effects.player(template(clip_paths(Clip))))
    table.finish()
    return DOCS


if __name__ == "__main__":
    raise SystemExit(output.run(documents, __doc__.splitlines()[0]))
