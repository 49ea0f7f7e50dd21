#!/usr/bin/env python3
"""Writes the tutorial's overlay: the panel "UI/Panel/TeachContentPanel", the jump and run tips, the
lesson icon and one lesson card per lesson ("UI/TeachContent/<lesson>"). The build runs it into its
own assets/ folder (see output.py): python3 tools/content/teach.py --out build/dev/assets

Cards name the actions they teach; the controls themselves are read from the action set when a card
is shown (TeachKeyHints), so a card never disagrees with the bindings. Each card has one tick mark per
mission, in the lesson's mission order, named "...Finished" and inactive until the mission is done.
Sizes are in the canvas's reference pixels (1920x1080), y up; colours are RGBA in 0..1.
"""
import output
from panels import FILL, INK, RED, TOUCH_BUTTONS, image, label, widget

GOLD = [0.93, 0.72, 0.42, 1]
BLUE = [0.35, 0.62, 1.0, 1]
PLATE = [0.05, 0.045, 0.06, 0.72]
DIM = INK[:3] + [0.72]

CARD_W = 600
PAD = 24
TITLE_H = 50
LINE_H = 28
HINT_ROW = 32
MISSION_H = 34
STRIP_H = 40

# The lessons in their order: title, what to do (two lines at most), the actions the card shows,
# the missions (in the order of the lesson's mission list) and how many of them finish the lesson.
# Cards whose lesson has the minion attack carry the warning-light strip ("PreAttack").
LESSONS = [
    ("BasicAttack", "基础攻击  Basic attack",
     "Press light attack in rhythm: each press inside the swing chains the next blow.",
     ["LightAttack"], ["Four light attacks in one chain  轻击四连"], 1, False),
    ("AdvanceAttack", "进阶攻击  Light and heavy",
     "Mix light and heavy attacks in one chain. Heavy blows spend your ShaQi (杀气).",
     ["LightAttack", "HeavyAttack"],
     ["Three heavy  重击三连", "Light, two heavy  轻重重", "Two light, two heavy  轻轻重重",
      "Three light, two heavy  轻轻轻重重"], 2, False),
    ("SwitchWeaponAndAttack", "切换武器  Second weapon",
     "Switch weapons: the switch itself opens with the new weapon's light attack.",
     ["SwitchMeleeWeapon", "LightAttack", "HeavyAttack"],
     ["Four light  轻击四连", "Light, two heavy  轻重重", "Two light, two heavy  轻轻重重",
      "Four heavy  重击四连"], 2, False),
    ("DefenseAndMove", "格挡移动  Guard and step",
     "Hold parry to raise the guard; move while holding it to step behind the guard.",
     ["Parry", "Move"], ["Raise the guard  举起格挡", "Step while guarding  格挡移动"], 2, False),
    ("DefenseFullCombo", "格挡连段  Hold the guard",
     "Keep the guard up through the whole combo. A blow caught early is a perfect parry.",
     ["Parry"], ["Perfect parry + three parries  完美格挡接三格挡", "Four parries  四次格挡"], 1, True),
    ("AttackToBreakEnemyShaqi", "破除杀气  Break the guard",
     "The minion only guards. Keep hitting it until its ShaQi gauge breaks.",
     ["LightAttack", "HeavyAttack"], ["Break the minion's ShaQi  破除敌人杀气"], 1, False),
    ("Dodge", "闪避  Dodge",
     "Dodge through a blow just as it lands: that is a perfect dodge.",
     ["Dodge"], ["Perfect dodge, twice  完美闪避两次"], 2, True),
    ("Medicine", "药物  Medicine",
     "Drink the medicine to heal. It needs a while before it can be drunk again.",
     ["Medicine"], ["Drink the medicine  使用药物"], 1, False),
    ("PerfectParryNormal", "完美格挡  Perfect parry",
     "Raise the guard just before the blow lands: the first blow it catches must be perfect.",
     ["Parry"], ["Raise the guard, parry perfectly  完美格挡"], 1, True),
    ("PerfectParryWhiteLight", "蓝光反击  Parry the blue light",
     "A blue light warns of a blue attack. Parry it perfectly and the counter follows by itself.",
     ["Parry"], ["Blue attack: perfect parry + counter  蓝光反击"], 1, True),
    ("PerfectDodgeRedLight", "红光反击  Dodge the red light",
     "A red attack breaks any guard. Dodge it perfectly and the counter follows by itself.",
     ["Dodge"], ["Red attack: perfect dodge + counter  红光反击"], 1, True),
    ("Fight", "实战  The real fight",
     "Everything at once: the minion now fights freely, harder than before. Defeat it.",
     ["LightAttack", "HeavyAttack", "Parry", "Dodge"], ["Defeat the minion  击败敌人"], 1, True),
]


def at(anchor_y, pivot_y, size):
    # Centred horizontally, hung from a horizontal line of the parent.
    return {"anchorMin": [0.5, anchor_y], "anchorMax": [0.5, anchor_y], "pivot": [0.5, pivot_y], "sizeDelta": size}


def left(size):
    return {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": size}


def plate(color=PLATE, radius=18):
    return widget("Plate", FILL, image(color=color, shape="RoundedRectangle", cornerRadius=radius, raycastTarget=False))


def root(name, rect, children, tag=None):
    # Every element starts transparent; its TeachContent fades it in and out on game time.
    n = widget(name, rect, {"type": "UIGroup", "fields": {"alpha": 0, "blocksPointer": False}},
               {"type": "TeachContent", "fields": {"fadeDuration": 0.5}}, children=children)
    if tag:
        n["tag"] = tag
    return n


# Which on-screen buttons serve an action, where their names differ.
TOUCH_OF_ACTION = {"Move": ["MoveLeft", "MoveRight"], "SwitchMeleeWeapon": ["SwitchWeapon"], "Pause": ["Setting"]}


def touch_label(action):
    """The action's buttons as the touch panel shows them: glyph and caption ("轻 Light", "◀ ▶")."""
    names = []
    for op in TOUCH_OF_ACTION.get(action, [action]):
        for b_op, _corner, _at, _size, glyph, caption in TOUCH_BUTTONS:
            if b_op == op:
                names.append((glyph + " " + caption.capitalize()).strip())
    return " ".join(names)


def hints(actions, y, width):
    rows = len(actions) + 1
    return widget("Controls", left([width, rows * HINT_ROW]),
                  {"type": "TeachKeyHints", "fields": {"actions": actions,
                                                       "touchButtons": [touch_label(a) for a in actions],
                                                       "fontSize": 19, "rowHeight": HINT_ROW}},
                  position=[PAD, y]), rows * HINT_ROW


def tick(name):
    # An empty box; the gold check inside it appears when the mission is done.
    check = [
        widget("Short", {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "sizeDelta": [13, 5]},
               image(color=GOLD, shape="RoundedRectangle", cornerRadius=2, raycastTarget=False),
               position=[-6, -1]),
        widget("Long", {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "sizeDelta": [24, 5]},
               image(color=GOLD, shape="RoundedRectangle", cornerRadius=2, raycastTarget=False),
               position=[4, 3]),
    ]
    check[0]["rotation"] = -45
    check[1]["rotation"] = 50
    box = {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [26, 26]}
    mark = widget(name, FILL, children=check)
    mark["active"] = False
    return widget("Box", box, image(color=INK[:3] + [0.12], shape="RoundedRectangle", cornerRadius=6,
                                    raycastTarget=False), children=[mark])


def missions(items, needed, y, width):
    kids = []
    header = "Finish all  全部完成" if needed >= len(items) else "Finish any %d  任选%d项" % (needed, needed)
    if len(items) == 1 and needed > 1:
        header = "Twice  两次"
    kids.append(widget("MissionsHeader", left([width, 28]), label(header, 19, GOLD, alignment="Left"), position=[0, 0]))
    for i, text in enumerate(items):
        kids.append(widget("Mission%d" % i, left([width, MISSION_H]), children=[
            tick("Mission%dFinished" % i),
            widget("Text", {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [38, 0], "offsetMax": [0, 0]},
                   label(text, 20, INK, alignment="Left"))], position=[0, -28 - i * MISSION_H]))
    height = 28 + len(items) * MISSION_H
    return widget("Missions", left([width, height]), children=kids, position=[PAD, y]), height


def light_strip():
    # What the two warning lights mean, on the tab above the card.
    return widget("Lights", at(1, 0, [CARD_W - 80, STRIP_H]),
                  image(color=[0.08, 0.07, 0.09, 0.85], shape="RoundedRectangle", cornerRadius=12, raycastTarget=False),
                  children=[
                      widget("Blue", {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [18, 18]},
                             image(color=BLUE, shape="Ellipse", raycastTarget=False), position=[30, 0]),
                      widget("BlueText", {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "offsetMin": [50, 0],
                                          "offsetMax": [0, 0]},
                             label("Blue: parry it  蓝光可格挡", 18, INK, alignment="Left")),
                      widget("Red", {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [18, 18]},
                             image(color=RED + [1], shape="Ellipse", raycastTarget=False), position=[10, 0]),
                      widget("RedText", {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "offsetMin": [30, 0],
                                         "offsetMax": [0, 0]},
                             label("Red: dodge it  红光须闪避", 18, INK, alignment="Left")),
                  ], position=[0, 6])


def card(index, stage, title, text, actions, items, needed, pre_attack):
    inner = CARD_W - 2 * PAD
    y = -PAD
    kids = [plate(),
            widget("Accent", left([6, TITLE_H - 14]), image(color=RED + [1], shape="RoundedRectangle", cornerRadius=3,
                                                            raycastTarget=False), position=[PAD - 14, y - 7]),
            widget("Step", {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [120, TITLE_H]},
                   label("%d / %d" % (index + 1, len(LESSONS)), 20, DIM, alignment="Right"), position=[-PAD, y]),
            widget("Title", left([inner - 120, TITLE_H]), label(title, 32, INK, alignment="Left"), position=[PAD, y])]
    y -= TITLE_H + 4
    kids.append(widget("Text", left([inner, LINE_H * 2]),
                       label(text, 20, DIM, alignment="Left", verticalAlignment="Top", wrap=True), position=[PAD, y]))
    y -= LINE_H * 2 + 8
    node, h = hints(actions, y, inner)
    kids.append(node)
    y -= h + 14
    node, h = missions(items, needed, y, inner)
    kids.append(node)
    y -= h + PAD
    if pre_attack:
        kids.append(light_strip())
    # Placed by its top-left corner, so it hangs to the right of and below the lesson icon and leaves
    # the middle of the screen to the fight.
    rect = {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0, 1], "sizeDelta": [CARD_W, -y]}
    return root(stage, rect, kids, tag="PreAttack" if pre_attack else None)


def tip(name, title, text, actions):
    width = 560
    kids = [plate(),
            widget("Title", left([width - 2 * PAD, 48]), label(title, 32, GOLD, alignment="Left"), position=[PAD, -18]),
            widget("Text", left([width - 2 * PAD, 34]), label(text, 24, INK, alignment="Left"), position=[PAD, -66])]
    node, h = hints(actions, -108, width - 2 * PAD)
    kids.append(node)
    return root(name, at(0.5, 0.5, [width, 108 + h + 20]), kids)


def icon():
    ring = widget("Ring", at(0.5, 0.5, [132, 132]), image(color=GOLD[:3] + [0.55], shape="Ellipse", raycastTarget=False))
    disc = widget("Disc", at(0.5, 0.5, [120, 120]), image(color=[0.07, 0.06, 0.08, 0.92], shape="Ellipse",
                                                         raycastTarget=False))
    glyph = widget("Glyph", at(0.5, 0.5, [120, 60]), label("教", 56, INK), position=[0, 8])
    word = widget("Word", at(0.5, 0.5, [120, 30]), label("LESSON", 18, GOLD), position=[0, -34])
    return root("TeachIcon", at(0.5, 0.5, [140, 140]), [ring, disc, glyph, word])


# Where the panel places a lesson card (its top-left corner, from the father's centre; the
# panel's own number).
CARD_AT = (303, 313)
# With the touch controls shown, their arc fills the right of the screen where the card would hang:
# the card moves up beside the status block, its top-left corner this far from the screen's
# top-left corner, left of the arc and under the pause button, and the whole group shrinks a little
# so that the tallest card ends above the parry button and the icon clears the status block.
TOUCH_CARD_AT = (980, 205)
TOUCH_SCALE = 0.8


def panel():
    # Father: the whole screen, so elements are placed by their offset from its centre; while the
    # touch controls show, a point near the top-left corner (see TOUCH_CARD_AT).
    touch_at = [round(TOUCH_CARD_AT[0] - TOUCH_SCALE * CARD_AT[0], 2),
                round(-TOUCH_CARD_AT[1] - TOUCH_SCALE * CARD_AT[1], 2)]
    father = widget("Father", FILL, {"type": "TouchPlacement", "fields": {
        "touchAnchor": [0, 1], "touchPosition": touch_at, "touchScale": TOUCH_SCALE}})
    return widget("TeachContentPanel", FILL, {"type": "UIGroup", "fields": {"alpha": 0, "blocksPointer": False}},
                  {"type": "TeachContentPanel", "fields": {"father": "Father", "fadeDuration": 0.5}},
                  children=[father])


def documents():
    docs = {"UI/Panel/TeachContentPanel": panel(),
            "UI/TeachContent/TeachIcon": icon(),
            "UI/TeachContent/JumpTip": tip("JumpTip", "跳跃  Jump", "Jump onto the ledge ahead.", ["Jump"]),
            "UI/TeachContent/RunTip": tip("RunTip", "奔跑  Run", "Keep moving and the walk becomes a run.", ["Move"])}
    for i, lesson in enumerate(LESSONS):
        docs["UI/TeachContent/" + lesson[0]] = card(i, *lesson)
    return docs


if __name__ == "__main__":
    raise SystemExit(output.run(documents, __doc__.splitlines()[0]))
