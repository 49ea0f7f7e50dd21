#!/usr/bin/env python3
"""Writes the minion's authored data: the template "Character/Minion", its pose library, its clips
and the records of its weapon data "Character/Minion/MinionWeapon".

The minion is a helmeted spearman on the player's skeleton (the poses are the player's pose class,
its bones renamed): armour plates, a crimson sash and a spear with a crimson tassel. It keeps its
distance and reaches in with the spear, so a player must read each blow from its wind-up.

    python3 tools/content/minion.py --out build/dev/assets

Its balance (the minion's health, ShaQi and distances, the weapon's bases, the combos and each
attack's timing and blow) is kept in tuning/minion.json.

Blow directions (the `ParryDir` of the pre-attack volume each attack switches on, which picks the
parrying fighter's answer): `EndAtk` a straight thrust, `LeftAtk` a forehand cut falling from high
behind, `RightAtk` a backhand rising cut, `BottomAtk` a low sweep, `TopAtk` an overhead smash.
"""
import math

import effects
import output
import player
import tuning
from player import (ANKLE_Y, B, BODY_Y, FORE_ARM, FORE_L, FORE_R, HAND_L, HAND_R, HEAD, HIP_L, HIP_R, LIFT,
                    SHOULDER_L, SHOULDER_R, SHIN, SHIN_L, SHIN_R, T, TAIL1, TAIL2, THIGH, TORSO_Y, UPPER_ARM, W1, W2,
                    ARM_L, ARM_R, LEG_L, LEG_R, P, Timing, add, blow_fields, cycle, fighter_components, limb_dir, node,
                    poly, record, rot_vec, shift, sprite, tuned_push, tuned_volume, volume)

CLIPS = "Character/Clips/Minion"
POSES = "Character/Poses/Minion"
RECORDS = "Character/Minion"
WEAPON = RECORDS + "/MinionWeapon"

SPEAR = HAND_R + "/Spear"
SPEAR_HIT = SPEAR + "/Hit"
SPEAR_TRAIL = SPEAR + "/SwingTrail"
SASH_T1 = T + "/Sash/Tail1"
SASH_T2 = SASH_T1 + "/Tail2"
RED, BLUE = "RedWarningLight", "BlueWarningLight"
EYES = HEAD + "/Helmet/Eyes"
# One pre-attack volume per blow direction, in ParryDir order.
PARRY_DIRS = ["EndAtk", "LeftAtk", "RightAtk", "BottomAtk", "TopAtk"]
PRE = {d: "PreAttack" + d[:-3] for d in PARRY_DIRS}

INK = "#111016"
INK_FAR = "#23212b"
PLATE = "#3a3e4b"       # lamellar armour, a cold slate against the player's warm ink
PLATE_FAR = "#2c2f3a"
BRONZE = "#9a7440"
SASH = "#b0262d"
SHAFT = "#4a3122"
STEEL = "#c9d0d8"
EYE = "#e0a24c"
RED_GLOW, BLUE_GLOW = "#ff3b2f", "#58a8ff"

# --- the player's clip and pose tooling, pointed at the minion's files -----------------------------

POSE_LIB = {}
CLIP_FILES = {}
FAMILIES = {
    "Locomotion": ("Idle", "WalkFront", "WalkBack"),
    "Parry": ("ParryEnd", "ParryLeft", "ParryRight", "ParryBottom", "ParryTop"),
    "Hurt": ("HurtBackDown", "HurtBackTop", "HurtFront", "HurtHeavy", "Die"),
    "Attack": ("Slash", "Backhand", "Overhead", "Jab", "RisingCut", "BlueThrust", "RedSweep", "BlueSmash"),
}
RENAMED = {W1: SPEAR, TAIL1: SASH_T1, TAIL2: SASH_T2}


class Clip(player.Clip):
    clips_dir, poses_dir = CLIPS, POSES
    pose_lib, clip_files = POSE_LIB, CLIP_FILES
    flash_rest = {T + "/Cuirass": PLATE, HEAD: INK, HEAD + "/Helmet/Dome": PLATE}

    @staticmethod
    def family_of(name):
        for fam, names in FAMILIES.items():
            if name in names:
                return fam
        raise ValueError("clip %s belongs to no pose family" % name)

    @staticmethod
    def pose_values(pose):
        # The player's second weapon has no bone here; its first is the spear, its scarf the sash.
        return {RENAMED.get(b, b): v for b, v in pose.values().items() if b != W2}

    def write(self):
        # A clip that an attack interrupts must not leave its volumes, lights or glow on: every clip
        # switches off what it does not switch itself.
        for bone in [SPEAR_HIT, SPEAR_TRAIL, RED, BLUE] + list(PRE.values()):
            self.active.setdefault(bone, [[0, False]])
        if not any(c["bone"] == EYES and "color" in c for c in self.colors):
            self.colors.append({"bone": EYES, "color": [[0, EYE]]})
        return super().write()


# --- posing --------------------------------------------------------------------------------------


def two_bone(root, target, l1, l2, elbow_low=True):
    """World angles (upper, lower) that put the end of a two-bone limb at `target`."""
    dx, dy = target[0] - root[0], target[1] - root[1]
    d = min(max(math.hypot(dx, dy), abs(l1 - l2) + 0.05), l1 + l2 - 0.02)
    base = math.degrees(math.atan2(dx, -dy))
    a = math.degrees(math.acos(max(-1, min(1, (l1 ** 2 + d ** 2 - l2 ** 2) / (2 * l1 * d)))))
    best = None
    for upper in (base + a, base - a):
        elbow = add(root, tuple(l1 * c for c in limb_dir(upper)))
        lower = math.degrees(math.atan2(target[0] - elbow[0], -(target[1] - elbow[1])))
        key = elbow[1] if elbow_low else -elbow[1]
        if best is None or key < best[0]:
            best = (key, upper, lower)
    return best[1], best[2]


def shoulder(p, side):
    off = SHOULDER_R if side == "r" else SHOULDER_L
    return add(add(p.body, rot_vec((0, TORSO_Y), p.brot)), rot_vec(off, p.brot + p.torso))


def hold(p, hand, ang, left=4.0, sx=None, elbow_low=True):
    """The near hand at `hand` (feet space, as P.body) holding the spear at world angle `ang`; the far
    hand on the shaft `left` units toward the head (None: the far arm keeps its angles)."""
    p.arm_r = two_bone(shoulder(p, "r"), hand, UPPER_ARM, FORE_ARM, elbow_low)
    p.blade = ang
    p.sx = sx
    if left is not None:
        d = limb_dir(ang)
        p.arm_l = two_bone(shoulder(p, "l"), (hand[0] + d[0] * left, hand[1] + d[1] * left), UPPER_ARM, FORE_ARM)
    return p


def pose(hand, ang, left=4.0, sx=None, elbow_low=True, **kw):
    base = dict(body=(0.2, BODY_Y - 1.3), torso=-6, head=6, foot_r=(3.4, ANKLE_Y), foot_l=(-3.2, ANKLE_Y),
                scarf=(-70, -60))
    base.update(kw)
    return hold(P(**base), hand, ang, left, sx, elbow_low)


def ready(phase=0.25):
    s = math.sin(phase * 2 * math.pi)
    return pose((1.0, BODY_Y + 0.9 - 0.15 * s), 104 + 2 * s, 4.2, body=(0.2, BODY_Y - 1.3 - 0.18 * s),
                torso=-6 - s, head=6 + s, scarf=(-72 + 4 * s, -62 + 8 * s))


READY = ready()

# --- clips -----------------------------------------------------------------------------------------

RECS = {}  # record name: fields


def rec(name, clip, tag, kind="Motion", **fields):
    RECS[name] = record(clip.write(), tag, kind, **fields)


def locomotion():
    idle = cycle(Clip("Idle", 1.8, True), [ready(0.25), ready(0.75)])
    rec("Idle", idle, "Idle")
    # Walks keep the spear levelled at the player: the minion also walks while it guards.
    for name, tag, stride, length, back in (("WalkFront", "FrontWalk", 6.0, 0.8, False),
                                            ("WalkBack", "BackWalk", 5.0, 0.9, True)):
        keys = []
        for i in range(4):
            ph = i / 4.0
            a = math.cos(ph * 2 * math.pi)
            lift_r = max(0.0, math.sin(ph * 2 * math.pi)) * 1.2
            lift_l = max(0.0, -math.sin(ph * 2 * math.pi)) * 1.2
            bob = 0.3 * abs(math.sin(ph * 2 * math.pi))
            keys.append(pose((1.1, BODY_Y + 0.9 + bob), 102, 4.2, body=(0.1, BODY_Y - 1.4 + bob), torso=-7, head=7,
                             foot_r=(stride * 0.5 * a + 0.6, ANKLE_Y + lift_r),
                             foot_l=(-stride * 0.5 * a - 0.6, ANKLE_Y + lift_l), sole_r=8 * lift_r,
                             sole_l=8 * lift_l, scarf=(-60 + 6 * a, -48 + 10 * a) if not back else (-35, -20)))
        if back:
            keys.reverse()
        rec(name, cycle(Clip(name, length, True), keys, "linear"), tag)


def parry_answers():
    """One answer per blow direction, in ParryDir order: the spear shaft meets the blow and the
    minion is knocked back a step."""
    guard = pose((1.6, BODY_Y + 1.5), 150, 4.0, body=(0.0, BODY_Y - 1.8), torso=-2, head=4)
    answers = [
        ("ParryEnd", dict(hand=(2.2, BODY_Y + 2.2), ang=125)),
        ("ParryLeft", dict(hand=(2.4, BODY_Y + 3.6), ang=160)),
        ("ParryRight", dict(hand=(2.0, BODY_Y + 0.6), ang=70)),
        ("ParryBottom", dict(hand=(2.2, BODY_Y + 0.2), ang=20)),
        ("ParryTop", dict(hand=(1.2, BODY_Y + 5.6), ang=95, left=5.0)),
    ]
    names = []
    for name, a in answers:
        knock = pose(a["hand"], a["ang"], a.get("left", 4.0), body=(-1.3, BODY_Y - 2.3), brot=6, torso=8, head=-8,
                     foot_l=(-3.8, ANKLE_Y), scarf=(10, 40))
        c = Clip(name, 0.55)
        c.parry_knock(guard, knock, 0.25, knock.copy(body=(-0.9, BODY_Y - 2.0), brot=2, torso=2), READY)
        rec(name, c, "ParrySuccess", shiftTriggerList=shift(0.03, *TUNING["parryPush"]))
        names.append(name)
    return names


def hurts():
    def hurt(name, tag, length, snap, push):
        h = Clip(name, length).recoil(READY, snap, length * 0.5, BODY_Y - 1.6)
        # Rewritten by every hit; this is the authored default.
        rec(name, h, tag, shiftTriggerList=shift(0.05, push, 5))

    hurt("HurtBackDown", "HurtBackDown", 0.5,
         pose((0.0, BODY_Y + 0.6), 130, None, body=(-1.4, BODY_Y - 2.0), brot=10, torso=14, head=-18,
              foot_l=(-3.4, ANKLE_Y + 0.3), arm_l=(-30, 10), scarf=(30, 60)), -40)
    hurt("HurtBackTop", "HurtBackTop", 0.5,
         pose((-0.4, BODY_Y + 2.0), 150, None, body=(-0.9, BODY_Y - 1.0), brot=6, torso=22, head=-28,
              arm_l=(-50, -10), scarf=(50, 80)), -40)
    hurt("HurtFront", "HurtFront", 0.5,
         pose((2.0, BODY_Y + 0.2), 60, None, body=(1.3, BODY_Y - 1.8), brot=-12, torso=-22, head=20,
              foot_l=(-2.2, ANKLE_Y + 0.6), sole_l=-20, arm_l=(-50, -20), scarf=(-140, -160)), 40)
    # A heavy blow: thrown back onto one knee.
    hh = Clip("HurtHeavy", 1.0)
    thrown = pose((-1.0, BODY_Y + 2.5), 160, None, body=(-2.6, BODY_Y - 1.0), brot=22, torso=18, head=-25,
                  leg_r=(60, 20), leg_l=(20, -20), arm_l=(-90, -60), scarf=(60, 100))
    knee = pose((1.0, 5.0), 150, None, body=(-1.4, 4.4), brot=10, torso=8, head=-5, foot_r=(3.0, ANKLE_Y),
                foot_l=(-4.4, ANKLE_Y + 0.4), sole_l=-60, arm_l=(-20, 10), scarf=(-20, 0))
    hh.knock_down(READY, thrown, 0.32, knee, 0.6, (-1.2, 4.6))
    rec("HurtHeavy", hh, "HurtHeavy", shiftTriggerList=shift(0.05, -70, 4))

    # Death: the blow lands, the knees give, the spear drops and the body folds forward; the fade
    # runs over the whole clip.
    d = Clip("Die", 1.6)
    reel = pose((-0.5, BODY_Y + 2.0), 150, None, body=(-1.6, BODY_Y - 1.2), brot=12, torso=20, head=-30,
                arm_l=(-60, -20), scarf=(40, 80))
    kneel = pose((1.5, 4.0), 120, None, body=(-0.4, 4.2), brot=4, torso=-10, head=20, foot_r=(3.2, ANKLE_Y),
                 foot_l=(-4.0, ANKLE_Y + 0.4), sole_l=-60, arm_l=(10, 20), scarf=(-40, -20))
    slump = pose((3.6, 1.2), 95, None, body=(0.4, 3.0), brot=-18, torso=-40, head=30, foot_r=(3.4, ANKLE_Y),
                 foot_l=(-4.2, ANKLE_Y + 0.4), sole_l=-70, arm_l=(40, 60), scarf=(-20, 0))
    d.key(0, READY).key(0.08, reel).key(0.5, kneel, "easeInOut").key(0.95, slump, "easeInOut").key(1.6, slump)
    d.flash(0.02, 0.3)
    d.on(EYES, (0, True), (0.5, False))
    rec("Die", d, "Die", shiftTriggerList=shift(0.04, -35, 5))


# --- attacks ---------------------------------------------------------------------------------------

# The telegraph of each kind of attack that has one: its light and the sound the light makes.
WARNINGS = {"Blue": (BLUE, "MinionWarnBlue"), "Red": (RED, "MinionWarnRed")}


def telegraph(c, light, t_on, t_off):
    """Switch the warning light on through the wind-up; its flare and the helmet's eyes swell and
    fade with the flash (0.2 s up, 0.1 s held, 0.2 s down)."""
    glow = RED_GLOW if light == RED else BLUE_GLOW
    c.on(light, (0, False), (t_on, True), (t_off, False))
    for bone in (light + "/Flare", light + "/Flare/Core"):
        c.colors.append({"bone": bone, "alpha": [[0, 0], [t_on, 0], [t_on + 0.2, 1, "easeInOut"], [t_on + 0.3, 1],
                                                 [t_on + 0.5, 0, "easeInOut"]]})
    c.colors.append({"bone": EYES, "color": [[0, EYE], [t_on, EYE], [t_on + 0.15, glow, "easeInOut"],
                                             [t_off, glow], [t_off + 0.1, EYE, "easeInOut"]]})


def attack(name, length, keys, hit, pre_dir, *, push_at, sound=None, sound_at=None):
    """`length`, `keys` ([(t, pose, interp)]) and `hit` ((on, off) of the spear's hit volume) are the
    timing the attack was posed on; its record in the tuning table gives the timing the clip gets,
    and the keys, the swing sound and the push (`push_at`) move with it (see player.Timing). The
    pre-attack volume of the blow's direction opens a few frames before the hit volume and closes
    with it."""
    r = TUNING["weapon"].rec("attacks").rec(name)
    timing = Timing(r, length, [hit])
    length, (on, off) = timing.length, timing.hits[0]
    if on < 0.04:
        r.fail("hitWindows", "opens at %s: its pre-attack volume opens 0.04 s before, so no earlier than 0.04" % on)
    atk = r.choice("atkType", ("Light", "Heavy", "Blue", "Red"))
    c = Clip(name, length)
    for t, p, ip in keys:
        c.key(timing.at(t), p, ip)
    c.on(SPEAR_HIT, (0, False), (on, True), (off, False))
    c.on(SPEAR_TRAIL, (0, False), (on - 0.04, True), (min(length, off + 0.06), False))
    c.on(PRE[pre_dir], (0, False), (on - 0.04, True), (off, False))
    sounds = []
    if atk in WARNINGS:
        light, warn_sound = WARNINGS[atk]
        light_at = r.number("warningLightTime", low=0)
        if light_at >= on:
            r.fail("warningLightTime", "%s is not before the blow opens (%s)" % (light_at, on))
        telegraph(c, light, light_at, on + 0.02)
        sounds.append({"audioClip": "Audio/Clips/" + warn_sound, "audioTriggerTime": light_at})
    elif "warningLightTime" in r.keys():
        r.fail("warningLightTime", "only Blue and Red attacks have a warning light")
    f = blow_fields({"atkType": atk, "isEndAtk": r.flag("isEndAtk", False), "nextComboTime": timing.next_combo},
                    r, timing.at(push_at))
    if sound:
        sounds.append({"audioClip": "Audio/Clips/" + sound, "audioTriggerTime": timing.at(sound_at)})
    f["audioInfoList"] = sounds
    rec(name, c, "Idle", "Attack", **f)


def attacks():
    r = READY
    # Forehand cut: the spear swings up behind the head and falls across in front.
    attack("Slash", 1.0, [
        (0, r, None),
        (0.3, pose((-0.6, BODY_Y + 5.4), 215, 3.0, body=(-0.6, BODY_Y - 1.0), torso=10, head=0, foot_r=(3.8, ANKLE_Y),
                   scarf=(-40, -20), elbow_low=False), "easeInOut"),
        (0.4, pose((3.2, BODY_Y + 2.6), 115, 3.6, sx=0.45, body=(1.8, BODY_Y - 2.2), torso=-22, head=12,
                   foot_r=(5.6, ANKLE_Y), scarf=(-100, -95)), None),
        (0.5, pose((3.4, BODY_Y + 0.6), 60, 3.6, body=(2.0, BODY_Y - 2.4), torso=-24, head=12, foot_r=(5.6, ANKLE_Y),
                   scarf=(-90, -80)), None),
        (0.7, r, "easeInOut"), (1.0, r, None)],
        (0.36, 0.48), "LeftAtk", push_at=0.32, sound="SwingLight2", sound_at=0.32)
    # Backhand: from low in front, a rising cut back up.
    attack("Backhand", 0.95, [
        (0, r, None),
        (0.26, pose((2.2, BODY_Y + 0.2), 30, 3.2, body=(0.6, BODY_Y - 2.4), torso=-16, head=10, foot_r=(4.4, ANKLE_Y),
                    scarf=(-60, -40)), "easeInOut"),
        (0.34, pose((3.2, BODY_Y + 3.4), 130, 3.4, sx=0.45, body=(1.8, BODY_Y - 1.6), torso=-12, head=6,
                    foot_r=(5.4, ANKLE_Y), scarf=(-100, -90)), None),
        (0.44, pose((2.2, BODY_Y + 5.0), 175, 3.0, body=(1.9, BODY_Y - 1.2), torso=-6, head=2, foot_r=(5.4, ANKLE_Y),
                    scarf=(-90, -70), elbow_low=False), None),
        (0.68, r, "easeInOut"), (0.95, r, None)],
        (0.3, 0.42), "RightAtk", push_at=0.28, sound="SwingLight3", sound_at=0.28)
    # Overhead smash: the spear held high in both hands, the body rears back, then all of it comes down.
    attack("Overhead", 1.3, [
        (0, r, None),
        (0.46, pose((-0.2, BODY_Y + 6.6), 200, 4.5, body=(-1.2, BODY_Y - 0.6), brot=6, torso=14, head=-6,
                    foot_r=(3.6, ANKLE_Y), scarf=(-30, -10), elbow_low=False), "easeInOut"),
        (0.55, pose((3.8, BODY_Y + 2.4), 100, 4.0, sx=0.4, body=(2.4, BODY_Y - 3.0), torso=-30, head=16,
                    foot_r=(6.2, ANKLE_Y), scarf=(-120, -130)), None),
        (0.66, pose((3.8, BODY_Y + 0.6), 70, 4.0, body=(2.6, BODY_Y - 3.4), torso=-32, head=16, foot_r=(6.2, ANKLE_Y),
                    scarf=(-80, -60)), None),
        (1.05, r, "easeInOut"), (1.3, r, None)],
        (0.5, 0.64), "TopAtk", push_at=0.48, sound="SwingHeavy1", sound_at=0.46)
    # Jab: a quick short thrust from the hip.
    attack("Jab", 0.8, [
        (0, r, None),
        (0.24, pose((-0.4, BODY_Y + 1.6), 98, 4.6, body=(-0.6, BODY_Y - 1.6), torso=2, head=2, scarf=(-50, -40)),
         "easeInOut"),
        (0.32, pose((4.6, BODY_Y + 1.8), 95, 3.0, sx=0.5, body=(2.0, BODY_Y - 1.8), torso=-18, head=12,
                    foot_r=(5.6, ANKLE_Y), scarf=(-100, -95)), None),
        (0.4, pose((4.8, BODY_Y + 1.8), 95, 3.0, body=(2.1, BODY_Y - 1.8), torso=-18, head=12, foot_r=(5.6, ANKLE_Y),
                   scarf=(-85, -70)), None),
        (0.56, r, "easeInOut"), (0.8, r, None)],
        (0.28, 0.4), "EndAtk", push_at=0.26, sound="SwingLight1", sound_at=0.25)
    # Rising cut: crouch, spear low, and cut up through the player's guard.
    attack("RisingCut", 1.2, [
        (0, r, None),
        (0.4, pose((0.4, BODY_Y - 1.0), 40, 3.6, body=(-0.4, BODY_Y - 3.4), torso=-20, head=14, foot_r=(4.4, ANKLE_Y),
                   foot_l=(-4.0, ANKLE_Y), scarf=(-40, -30)), "easeInOut"),
        (0.5, pose((3.4, BODY_Y + 3.0), 140, 3.6, sx=0.4, body=(1.8, BODY_Y - 1.2), torso=-8, head=4,
                   foot_r=(5.8, ANKLE_Y), scarf=(-110, -110)), None),
        (0.6, pose((2.0, BODY_Y + 5.4), 190, 3.0, body=(2.0, BODY_Y - 0.8), torso=-2, head=0, foot_r=(5.8, ANKLE_Y),
                   scarf=(-90, -80), elbow_low=False), None),
        (0.98, r, "easeInOut"), (1.2, r, None)],
        (0.45, 0.58), "BottomAtk", push_at=0.43, sound="SwingHeavy2", sound_at=0.42)
    # Blue: a charged lunge. The spear is drawn far back with the blue light on; a perfect parry of
    # the thrust opens the counter.
    attack("BlueThrust", 1.4, [
        (0, r, None),
        (0.2, pose((-1.6, BODY_Y + 1.8), 96, 5.0, body=(-1.4, BODY_Y - 2.2), torso=8, head=0, foot_r=(3.0, ANKLE_Y),
                   foot_l=(-4.4, ANKLE_Y), scarf=(-30, -20)), "easeInOut"),
        (0.56, pose((-2.0, BODY_Y + 1.6), 94, 5.0, body=(-1.8, BODY_Y - 2.5), torso=10, head=-2, foot_r=(3.0, ANKLE_Y),
                    foot_l=(-4.6, ANKLE_Y), scarf=(-20, -10)), "easeInOut"),
        (0.64, pose((5.6, BODY_Y + 1.4), 92, 2.6, sx=0.35, body=(3.0, BODY_Y - 2.8), torso=-30, head=20,
                    foot_r=(7.0, ANKLE_Y), foot_l=(-4.6, ANKLE_Y), sole_l=-20, scarf=(-100, -100)), None),
        (0.8, pose((5.8, BODY_Y + 1.4), 92, 2.6, body=(3.1, BODY_Y - 2.8), torso=-30, head=20, foot_r=(7.0, ANKLE_Y),
                   foot_l=(-4.6, ANKLE_Y), sole_l=-20, scarf=(-80, -60)), None),
        (1.2, r, "easeInOut"), (1.4, r, None)],
        (0.6, 0.76), "EndAtk", push_at=0.58, sound="SwingHeavy2", sound_at=0.57)
    # Red: a low spinning sweep at the legs; it cannot be parried, only dodged.
    attack("RedSweep", 1.5, [
        (0, r, None),
        (0.24, pose((-0.8, BODY_Y + 3.2), 150, 3.2, body=(-0.6, BODY_Y - 1.8), torso=6, head=0, scarf=(-40, -20)),
         "easeInOut"),
        (0.58, pose((-1.6, BODY_Y - 0.4), 250, 3.0, body=(-1.0, BODY_Y - 3.8), torso=12, head=-4,
                    foot_r=(4.2, ANKLE_Y), foot_l=(-4.6, ANKLE_Y), scarf=(-10, 10)), "easeInOut"),
        (0.66, pose((3.6, BODY_Y - 2.6), 82, 3.6, sx=0.35, body=(1.4, BODY_Y - 4.2), torso=-28, head=18,
                    foot_r=(5.6, ANKLE_Y), foot_l=(-4.8, ANKLE_Y), scarf=(-110, -120)), None),
        (0.8, pose((3.8, BODY_Y - 2.6), 60, 3.6, body=(1.6, BODY_Y - 4.2), torso=-28, head=18, foot_r=(5.6, ANKLE_Y),
                   foot_l=(-4.8, ANKLE_Y), scarf=(-80, -60)), None),
        (1.25, r, "easeInOut"), (1.5, r, None)],
        (0.62, 0.78), "BottomAtk", push_at=0.6, sound="SwingHeavy1", sound_at=0.58)
    # Blue smash: the overhead smash, telegraphed and heavier; it closes a longer combo.
    attack("BlueSmash", 1.45, [
        (0, r, None),
        (0.3, pose((0.2, BODY_Y + 5.6), 195, 4.5, body=(-0.8, BODY_Y - 0.8), brot=4, torso=10, head=-4,
                   scarf=(-40, -20), elbow_low=False), "easeInOut"),
        (0.6, pose((-0.4, BODY_Y + 6.8), 205, 4.5, body=(-1.4, BODY_Y - 0.4), brot=8, torso=16, head=-8,
                   scarf=(-30, -10), elbow_low=False), "easeInOut"),
        (0.68, pose((4.0, BODY_Y + 2.2), 98, 4.0, sx=0.35, body=(2.6, BODY_Y - 3.2), torso=-32, head=18,
                    foot_r=(6.4, ANKLE_Y), scarf=(-120, -130)), None),
        (0.8, pose((4.0, BODY_Y + 0.4), 68, 4.0, body=(2.7, BODY_Y - 3.5), torso=-34, head=18, foot_r=(6.4, ANKLE_Y),
                   scarf=(-80, -60)), None),
        (1.2, r, "easeInOut"), (1.45, r, None)],
        (0.64, 0.78), "TopAtk", push_at=0.62, sound="SwingHeavy1", sound_at=0.6)


def combos():
    """The weapon's combos, in the table's order; each is named by its attacks as the player's are:
    0 light, 1 anything heavier."""
    w = TUNING["weapon"]
    out = []
    for i, moves in enumerate(w.list("combos")):
        if not (isinstance(moves, list) and moves and all(isinstance(a, str) for a in moves)):
            w.fail("combos[%d]" % i, "%s is not a list of attack names" % (moves,))
        for a in moves:
            if RECS.get(a, {}).get("animationType") != "Attack":
                w.fail("combos[%d]" % i, "%s is no attack of the minion" % a)
        out.append({"comboName": "".join("0" if RECS[a]["atkType"] == "Light" else "1" for a in moves),
                    "comboList": [RECORDS + "/" + a for a in moves]})
    return out


# --- the template ----------------------------------------------------------------------------------


def spear(order):
    # The hand grips the shaft a third of the way up; the head points along local -y.
    hit_size, hit_center = tuned_volume(TUNING["weapon"], "hitVolume")
    return node("Spear", (0, -0.1), 90, active=True, children=[
        node("Shaft", comps=[sprite("Rectangle", (0.5, 21.0), (0.5, 15.0 / 21.0), SHAFT, order)]),
        node("Butt", (0, 6.0), comps=[sprite("Circle", (0.75, 0.75), (0.5, 0.5), BRONZE, order)]),
        node("Socket", (0, -14.6), comps=[sprite("RoundedRectangle", (0.8, 0.9), (0.5, 0.5), BRONZE, order + 1,
                                                 cornerRadius=0.25)]),
        node("Tassel", (0, -14.2), comps=[poly([(-0.25, 0), (0.25, 0), (1.3, 1.6), (0.5, 2.4), (-0.2, 1.9), (-0.9, 2.2)],
                                               SASH, order - 1)]),
        node("Head", (0, -15.0), comps=[poly([(-0.32, 0), (0.32, 0), (0.75, -1.7), (0, -4.4), (-0.75, -1.7)], STEEL,
                                             order)]),
        node("Hit", hit_center, tag="Enemy", layer="Attack", active=False, comps=[
            {"type": "BoxShape", "fields": {"size": hit_size, "sensor": True}},
            {"type": "Attack", "fields": {"weaponSO": WEAPON, "hitWeaponType": "Blade"}}]),
        node("SwingTrail", (0, -18.6), active=False, comps=[{"type": "Trail", "fields": {
            "time": 0.14, "widthMultiplier": 1.3, "widthCurve": [[0, 1], [1, 0]],
            "colorGradient": {"colorKeys": [[0, "#ffd9c8"], [1, "#ffd9c8"]], "alphaKeys": [[0, 0.7], [1, 0]]},
            "minVertexDistance": 0.2, "sortingLayer": "Effect", "orderInLayer": 0}}]),
    ])


def arm(side, far):
    color, plate = (INK_FAR, PLATE_FAR) if far else (INK, PLATE)
    o = 3 if far else 9
    hand_children = [] if far else [spear(11)]
    hand = node("Hand", (0, -FORE_ARM), comps=[sprite("Circle", (1.4, 1.4), (0.5, 0.5), color, o + 1)],
                children=hand_children)
    fore = node("ForeArm", (0, -UPPER_ARM), comps=[
        sprite("Capsule", (1.3, FORE_ARM + 0.6), (0.5, 1 - 0.3 / (FORE_ARM + 0.6)), color, o)], children=[
        hand, node("Bracer", (0, -1.9), comps=[sprite("RoundedRectangle", (1.55, 1.9), (0.5, 0.5), plate, o,
                                                       cornerRadius=0.3)])])
    pauldron = node("Pauldron", (0.05, -0.3), comps=[
        poly([(-1.3, 0.9), (1.35, 0.9), (1.5, -1.2), (0.6, -1.9), (-0.7, -1.9), (-1.5, -1.1)], plate, o + 1)], children=[
        node("Rim", (0, -1.75), comps=[sprite("Rectangle", (2.1, 0.28), (0.5, 0.5), BRONZE, o + 1)])])
    return node(side, SHOULDER_L if far else SHOULDER_R, comps=[
        sprite("Capsule", (1.6, UPPER_ARM + 0.8), (0.5, 1 - 0.4 / (UPPER_ARM + 0.8)), color, o)],
        children=[fore, pauldron])


def leg(side, far):
    color, plate = (INK_FAR, PLATE_FAR) if far else (INK, PLATE)
    o = 2 if far else 8
    foot = node("Foot", (0, -SHIN), comps=[sprite("RoundedRectangle", (2.6, 1.0), (0.28, 0.55), color, o,
                                                  cornerRadius=0.35)])
    shin = node("Shin", (0, -THIGH), comps=[
        sprite("Capsule", (1.6, SHIN + 0.7), (0.5, 1 - 0.35 / (SHIN + 0.7)), color, o)], children=[
        foot, node("Greave", (0.15, -1.6), comps=[sprite("RoundedRectangle", (1.5, 2.6), (0.5, 0.5), plate, o,
                                                          cornerRadius=0.3)])])
    tasset = node("Tasset", (0.1, -0.4), comps=[
        poly([(-1.3, 0.6), (1.4, 0.6), (1.2, -2.6), (-1.1, -2.6)], plate, o + 1)], children=[
        node("Rim", (0.05, -2.5), comps=[sprite("Rectangle", (2.3, 0.26), (0.5, 0.5), BRONZE, o + 1)])])
    return node(side, HIP_L if far else HIP_R, comps=[
        sprite("Capsule", (2.0, THIGH + 0.9), (0.5, 1 - 0.45 / (THIGH + 0.9)), color, o)], children=[shin, tasset])


def warning_light(name, color):
    # The light itself, and a flare drawn over the fighters so the flash reads on dark ink; the clip
    # animates the flare with the light (see telegraph).
    star = [(0, 3.4), (0.55, 0.55), (3.4, 0), (0.55, -0.55), (0, -3.4), (-0.55, -0.55), (-3.4, 0), (-0.55, 0.55)]
    return node(name, (1.2, 5.2), active=False, comps=[
        {"type": "Light2D", "fields": {"type": "Point", "color": color, "intensity": 1, "radius": 20,
                                       "innerRadius": 3, "falloff": 1.4}}] + code("WarningLight"), children=[
        node("Flare", comps=[{"type": "Sprite", "fields": {"shape": "Polygon", "points": [list(p) for p in star],
                                                           "color": color + "00", "sortingLayer": "Effect",
                                                           "orderInLayer": 10, "unlit": True}}], children=[
            node("Core", comps=[sprite("Circle", (1.5, 1.5), (0.5, 0.5), "#ffffff00", 11, unlit=True,
                                       sortingLayer="Effect")])])])


def body_tree():
    helmet = node("Helmet", (0, 0.3), children=[
        node("Dome", comps=[sprite("Circle", (3.7, 3.4), (0.5, 0.35), PLATE, 8)]),
        node("Brim", (0.1, -0.25), comps=[sprite("RoundedRectangle", (4.9, 0.55), (0.5, 0.5), INK, 9,
                                                 cornerRadius=0.25)]),
        node("Band", (0, 0.25), comps=[sprite("Rectangle", (3.6, 0.35), (0.5, 0.5), BRONZE, 9)]),
        node("Spike", (0, 2.0), comps=[poly([(-0.35, 0), (0.35, 0), (0, 2.0)], BRONZE, 8)]),
        node("Plume", (-0.1, 3.6), -30, comps=[poly([(-0.3, 0), (0.3, 0), (0.6, -2.4), (-0.2, -3.1), (-0.8, -2.0)],
                                                    SASH, 7)]),
        node("NeckGuard", (-1.5, -0.3), comps=[poly([(-0.4, 0.3), (0.9, 0.3), (0.5, -2.6), (-0.9, -2.1)], PLATE, 7)]),
        node("Eyes", (1.05, -0.85), comps=[sprite("Rectangle", (1.1, 0.28), (0.5, 0.5), EYE, 9, unlit=True)]),
    ])
    head = node("Head", (0.35, 7.0), comps=[sprite("Circle", (3.0, 3.2), (0.5, 0.45), INK, 7)], children=[helmet])
    sash = node("Sash", (0, 0.35), comps=[sprite("Rectangle", (4.4, 0.95), (0.5, 0.5), SASH, 7)], children=[
        node("Tail1", (-1.9, -0.1), -65, comps=[sprite("Capsule", (0.8, 3.4), (0.5, 0.92), SASH, 1)], children=[
            node("Tail2", (0, -3.0), 10, comps=[sprite("Capsule", (0.6, 3.0), (0.5, 0.92), SASH, 1)])])])
    torso = node("Torso", (0, TORSO_Y), comps=[
        poly([(-2.0, -0.4), (1.8, -0.4), (2.55, 4.8), (1.6, 6.1), (-1.7, 6.1), (-2.7, 4.8)], INK, 6)], children=[
        node("Cuirass", comps=[poly([(-1.7, 0.6), (2.0, 0.6), (2.6, 4.7), (1.7, 5.8), (-1.2, 5.8), (-2.2, 4.6)],
                                    PLATE, 6)]),
        node("Lames", children=[node("Lame%d" % i, (0.25, 1.6 + 1.1 * i), comps=[
            sprite("Rectangle", (4.3 - 0.15 * i, 0.16), (0.5, 0.5), BRONZE, 6)]) for i in range(4)]),
        node("Collar", (0.1, 5.8), comps=[sprite("RoundedRectangle", (3.2, 0.7), (0.5, 0.5), BRONZE, 7,
                                                 cornerRadius=0.3)]),
        sash, head, arm("ArmR", False), arm("ArmL", True)])
    return node("Body", (0, BODY_Y - LIFT), comps=[sprite("RoundedRectangle", (4.0, 2.6), (0.5, 0.55), INK, 6,
                                                          cornerRadius=0.8)],
                children=[torso, leg("LegR", False), leg("LegL", True)])


def bars():
    # A world canvas of 200 × 34 units drawn at a twentieth: 10 × 1.7 world units over the helmet.
    def bar(name, y, h, color, fill_comp):
        return node(name, (0, y), comps=[
            {"type": "UIRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, h]}},
            {"type": "UIImage", "fields": {"color": "#0b0a0ecc", "shape": "RoundedRectangle", "cornerRadius": 4,
                                           "raycastTarget": False}}], children=[
            node("Fill", comps=[
                {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [3, 3],
                                              "offsetMax": [-3, -3]}},
                {"type": "UIImage", "fields": {"color": color, "shape": "Rectangle", "raycastTarget": False,
                                               "fillMethod": "Horizontal", "fillOrigin": "Left", "fillAmount": 1}}]
                 + fill_comp)])
    # Below the screen's canvas (sort order 0): a minion behind a panel or a lesson card stays behind it.
    return node("Bars", (0, 9.5), scale=[0.05, 0.05], comps=[
        {"type": "UICanvas", "fields": {"renderMode": "World", "referenceResolution": [200, 34], "sortOrder": -1}}]
        + code("Minion_1_Canvas"), children=[
        bar("HealthBar", 6, 20, "#c8342c", code("Minion_1_HealthFillBar")),
        bar("ShaqiBar", -11, 12, "#e8b44a", code("Minion_1_ShaqiFillBar"))])


# The minion's own behaviours; documents() puts the Minion's tuning in.
CODE = {
    "Minion": {},
    "WarningLight": {},
    "Minion_1_Canvas": {"father": "Minion", "canvasOffset": [0, 9.5, 0]},
    "Minion_1_HealthFillBar": {},
    "Minion_1_ShaqiFillBar": {},
}


def code(name):
    return [{"type": name, "fields": CODE[name]}]


def template(clip_paths):
    minion = {
        "name": "Minion", "tag": "Enemy", "layer": "Enemy", "active": True, "position": [0, 0], "rotation": 0,
        "scale": [-1, 1],
        "components": fighter_components(clip_paths, "MinionAnimation", 2.8, 8.4, (5.6, 16.4))
        + [{"type": "MinionWeapon", "fields": {"minionWeaponSO": WEAPON}}] + code("Minion"),
        "children": [
            body_tree(),
            node("WallSensor", (0, 8 - LIFT), comps=[{"type": "WallDetect", "fields": {
                "father": "Minion", "targetLayers": ["Wall"], "leftWallOffset": [-3.6, 0, 0],
                "rightWallOffset": [3.6, 0, 0], "radius": 1}}]),
            volume("ParryBox", "Parry", (7, 15), (3.5, 8.5 - LIFT), enabled=False,
                   comps=[{"type": "Parry", "fields": {"currentCharacterType": "Minion"}}]),
        ] + [
            # Where the spear reaches: a blade meeting an open guard anywhere in front is caught.
            volume(PRE[d], "Attack", *tuned_volume(TUNING["weapon"], "preAttackVolume"), active=False, tag="PreAttack",
                   comps=[{"type": "PreAttack", "fields": {"parryDir": d}}]) for d in PARRY_DIRS
        ] + [warning_light(RED, RED_GLOW), warning_light(BLUE, BLUE_GLOW), effects.break_burst()],
    }
    return {"name": "MinionRoot", "active": True, "position": [0, 0], "rotation": 0, "scale": [1, 1],
            "children": [minion, bars()]}


# --- records ---------------------------------------------------------------------------------------

DOCS = {}
# The numbers a balance change touches, from tuning/minion.json: "minion", "parryPush" and "weapon".
TUNING = {}

BASES = ("lightAttackBasicDamage", "heavyAttackBasicDamage", "lightAttackBasicImpulse", "heavyAttackBasicImpulse",
         "lightAttackBasicRepel", "heavyAttackBasicRepel")


def minion_fields(r):
    fields = {"currentCharacterIndex": "B"}
    fields.update({k: r.number(k, above=0) for k in ("maxHP", "maxShaQi", "walkSpeed", "attackDistance",
                                                      "maxDistance", "minDistance")})
    if not fields["minDistance"] < fields["maxDistance"]:
        r.fail("minDistance", "must be below maxDistance (between the two the minion keeps to its walk)")
    fields.update(redWarningLight="Minion/" + RED, blueWarningLight="Minion/" + BLUE)
    return fields


def documents():
    table = tuning.load("minion")
    TUNING.update(weapon=table.rec("weapon"), parryPush=tuned_push(table, "parryPush"))
    CODE["Minion"] = minion_fields(table.rec("minion"))
    locomotion()
    answers = parry_answers()
    hurts()
    attacks()
    ref = lambda n: RECORDS + "/" + n
    w = {"weaponState": "Stand", "idle_SO": ref("Idle"), "move_front_SO": ref("WalkFront"),
         "move_back_SO": ref("WalkBack"), "parry_success_SOList": [ref(n) for n in answers],
         # Entry 0 then 1: every further hit while hurt flips between the two knock-backs.
         "hurt_back_SOList": [ref("HurtBackDown"), ref("HurtBackTop")], "hurt_front_SO": ref("HurtFront"),
         "hurt_back_heavy_SO": ref("HurtHeavy"), "die_SO": ref("Die"),
         "weaponComboList": combos()}
    tw = TUNING["weapon"]
    w.update({k: tw.whole(k) for k in BASES})
    w.update(baseShakeMagnitude=tw.number("baseShakeMagnitude", low=0), maxShaQi=tw.number("maxShaQi", above=0))
    for name, fields in RECS.items():
        DOCS[ref(name)] = {"record": "AnimationSO", "fields": fields}
    DOCS[WEAPON] = {"record": "WeaponSO", "fields": w}
    DOCS.update(player.clip_documents(Clip))
    DOCS["Character/Minion"] = template(player.clip_paths(Clip))
    table.finish()
    return DOCS


if __name__ == "__main__":
    raise SystemExit(output.run(documents, __doc__.splitlines()[0]))
