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
from panels import FILL, INK, PAUSE_COLUMN, RED, TOUCH_BUTTONS, image, label, widget

GOLD = [0.93, 0.72, 0.42, 1]
BLUE = [0.35, 0.62, 1.0, 1]
PLATE = [0.05, 0.045, 0.06, 0.72]
DIM = INK[:3] + [0.72]

PAD = 20
TITLE_H = 42
LINE_H = 26
HINT_ROW = 28
MISSION_H = 30
MISSIONS_HEADER_H = 24
LIGHT_ROW = 26
# Two columns under the title and the line of text: the controls on the left, the missions (and on
# cards of lessons where the minion attacks, what its warning lights mean) on the right. Wide and
# short, so the card fits the band above the fight on screens from 4:3 to 21:9.
LEFT_W = 380
RIGHT_W = 400
COLUMN_GAP = 22
CARD_W = PAD + LEFT_W + COLUMN_GAP + RIGHT_W + PAD
ICON = 96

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
                names.append((glyph + " " + caption).strip())
    return " ".join(names)


def hints(actions, y, width):
    rows = len(actions) + 1
    return widget("Controls", left([width, rows * HINT_ROW]),
                  {"type": "TeachKeyHints", "fields": {"actions": actions,
                                                       "touchButtons": [touch_label(a) for a in actions],
                                                       "fontSize": 18, "rowHeight": HINT_ROW}},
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
    kids.append(widget("MissionsHeader", left([width, MISSIONS_HEADER_H]), label(header, 18, GOLD, alignment="Left"),
                       position=[0, 0]))
    for i, text in enumerate(items):
        kids.append(widget("Mission%d" % i, left([width, MISSION_H]), children=[
            tick("Mission%dFinished" % i),
            widget("Text", {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [36, 0], "offsetMax": [0, 0]},
                   label(text, 18, INK, alignment="Left", wrap=False))],
            position=[0, -MISSIONS_HEADER_H - i * MISSION_H]))
    height = MISSIONS_HEADER_H + len(items) * MISSION_H
    return widget("Missions", left([width, height]), children=kids, position=[COLUMN_X, y]), height


def light_strip(y):
    # What the two warning lights mean, one row each, under the missions.
    def row(name, color, text, at):
        return widget(name, left([RIGHT_W, LIGHT_ROW]), children=[
            widget("Dot", {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [16, 16]},
                   image(color=color, shape="Ellipse", raycastTarget=False), position=[13, 0]),
            widget("Text", {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [36, 0], "offsetMax": [0, 0]},
                   label(text, 17, INK, alignment="Left", wrap=False))], position=[0, at])
    return widget("Lights", left([RIGHT_W, 2 * LIGHT_ROW]), children=[
        row("Blue", BLUE, "Blue light: parry it  蓝光可格挡", 0),
        row("Red", RED + [1], "Red light: dodge it  红光须闪避", -LIGHT_ROW)], position=[COLUMN_X, y])


COLUMN_X = PAD + LEFT_W + COLUMN_GAP
# The narrow arrangement, for 4:3: one column, the text in two lines, the missions under the controls.
NARROW_W = 520
TOP_H = PAD + TITLE_H  # from the card's top to its line of text


def arrangements(actions, items, pre_attack):
    """Sizes and block places of a card, wide and narrow (see LessonCardLayout)."""
    controls_h = (len(actions) + 1) * HINT_ROW
    missions_h = MISSIONS_HEADER_H + len(items) * MISSION_H
    right_h = missions_h + (8 + 2 * LIGHT_ROW if pre_attack else 0)
    y = -(TOP_H + LINE_H + 12)
    wide = {"size": [CARD_W, -y + max(controls_h, right_h) + PAD], "text": [CARD_W - 2 * PAD, LINE_H],
            "controls": [PAD, y], "missions": [COLUMN_X, y], "lights": [COLUMN_X, y - missions_h - 8]}
    y = -(TOP_H + 2 * LINE_H + 12)
    my = y - controls_h - 12
    narrow = {"size": [NARROW_W, -my + right_h + PAD], "text": [NARROW_W - 2 * PAD, 2 * LINE_H],
              "controls": [PAD, y], "missions": [PAD, my], "lights": [PAD, my - missions_h - 8]}
    return wide, narrow


def card(index, stage, title, text, actions, items, needed, pre_attack):
    wide, narrow = arrangements(actions, items, pre_attack)
    y = -PAD
    kids = [plate(),
            widget("Accent", left([6, TITLE_H - 14]), image(color=RED + [1], shape="RoundedRectangle", cornerRadius=3,
                                                            raycastTarget=False), position=[PAD - 12, y - 7]),
            widget("Step", {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [70, TITLE_H]},
                   label("%d / %d" % (index + 1, len(LESSONS)), 19, DIM, alignment="Right"), position=[-PAD, y]),
            widget("Title", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1], "offsetMin": [PAD, y - TITLE_H],
                             "offsetMax": [-PAD - 70, y]}, label(title, 30, INK, alignment="Left", wrap=False))]
    kids.append(widget("Text", left(wide["text"]), label(text, 19, DIM, alignment="Left", verticalAlignment="Top"),
                       position=[PAD, -TOP_H]))
    node, _ = hints(actions, wide["controls"][1], LEFT_W)
    kids.append(node)
    node, _ = missions(items, needed, wide["missions"][1], RIGHT_W)
    kids.append(node)
    if pre_attack:
        kids.append(light_strip(wide["lights"][1]))
    w, h = wide["size"]
    # The panel places a card by a point of its own (PreAttack cards 51 lower); the pivot puts every
    # card's top-left corner at CARD_CORNER, beside the lesson icon (LessonCardLayout keeps it there).
    at = TYPE2_AT if pre_attack else TYPE1_AT
    pivot = [round((at[0] - CARD_CORNER[0]) / w, 5), round(1 - (CARD_CORNER[1] - at[1]) / h, 5)]
    rect = {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": pivot, "sizeDelta": [w, h]}
    node = root(stage, rect, kids, tag="PreAttack" if pre_attack else None)
    node["components"].append({"type": "LessonCardLayout", "fields": {
        "corner": list(CARD_CORNER), "wideSize": wide["size"], "narrowSize": narrow["size"],
        "textWide": wide["text"], "textNarrow": narrow["text"], "controlsWide": wide["controls"],
        "controlsNarrow": narrow["controls"], "missionsWide": wide["missions"], "missionsNarrow": narrow["missions"],
        "lightsWide": wide["lights"], "lightsNarrow": narrow["lights"]}})
    return node


def tip(name, title, text, actions):
    width = TIP_W
    kids = [plate(),
            widget("Title", left([width - 2 * PAD, 44]), label(title, 30, GOLD, alignment="Left"), position=[PAD, -16]),
            widget("Text", left([width - 2 * PAD, 32]), label(text, 22, INK, alignment="Left"), position=[PAD, -60])]
    node, h = hints(actions, -98, width - 2 * PAD)
    kids.append(node)
    h = 98 + h + PAD
    # Its top-left corner where the lesson icon's is, whatever point the panel places it by.
    pivot = [round((TIP_AT[0] - GROUP_LEFT) / width, 5), round(1 - (CARD_CORNER[1] - TIP_AT[1]) / h, 5)]
    return root(name, {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": pivot, "sizeDelta": [width, h]},
                kids)


def tip_height(actions):
    return 98 + (len(actions) + 1) * HINT_ROW + PAD


def icon():
    ring = widget("Ring", at(0.5, 0.5, [ICON + 10, ICON + 10]),
                  image(color=GOLD[:3] + [0.55], shape="Ellipse", raycastTarget=False))
    disc = widget("Disc", at(0.5, 0.5, [ICON, ICON]), image(color=[0.07, 0.06, 0.08, 0.92], shape="Ellipse",
                                                           raycastTarget=False))
    glyph = widget("Glyph", at(0.5, 0.5, [ICON, 50]), label("教", 44, INK), position=[0, 7])
    word = widget("Word", at(0.5, 0.5, [ICON, 24]), label("LESSON", 15, GOLD), position=[0, -26])
    return root("TeachIcon", at(0.5, 0.5, [ICON + 10, ICON + 10]), [ring, disc, glyph, word])


# The points the panel places its elements by, from the father's origin (the panel's own numbers).
ICON_AT = (218, 458)
TYPE1_AT = (303, 313)
TYPE2_AT = (303, 262)
TIP_AT = (404, 200)
TIP_W = 560
# The group: the icon, and beside it, top edges level, a lesson card or a tip.
GROUP_LEFT = ICON_AT[0] - (ICON + 10) / 2
CARD_CORNER = (ICON_AT[0] + (ICON + 10) / 2 + 10, ICON_AT[1] + (ICON + 10) / 2)
TIPS = {"JumpTip": ("跳跃  Jump", "Jump onto the ledge ahead.", ["Jump"]),
        "RunTip": ("奔跑  Run", "Keep moving and the walk becomes a run.", ["Move"])}


def content():
    # The extent of everything the father can hold, in its own units, with the cards wide and narrow.
    tips = max(tip_height(t[2]) for t in TIPS.values())
    sizes = [arrangements(l[3], l[4], l[6]) for l in LESSONS]
    extents = []
    for which in (0, 1):
        tall = max([s[which]["size"][1] for s in sizes] + [tips])
        right = max(CARD_CORNER[0] + sizes[0][which]["size"][0], GROUP_LEFT + TIP_W)
        extents.append(((GROUP_LEFT, CARD_CORNER[1] - tall), (right - GROUP_LEFT, tall)))
    (low, wide), (_, narrow) = extents
    # Both arrangements share the top-left corner: the placement keeps `contentMin`'s top.
    return {"contentMin": list(low), "contentSize": list(wide), "narrowSize": list(narrow)}


def panel():
    # The father keeps the group in the band above the fight, right of the player's status block
    # (which ends 820 units from the left edge) and clear of the pause button while the touch
    # controls show; it shrinks the group where the band is smaller.
    father = widget("Father", FILL, {"type": "BandPlacement", "fields": dict(
        {"topLeft": [840, 36], "right": 40, "touchRight": PAUSE_COLUMN}, **content())})
    return widget("TeachContentPanel", FILL, {"type": "UIGroup", "fields": {"alpha": 0, "blocksPointer": False}},
                  {"type": "TeachContentPanel", "fields": {"father": "Father", "fadeDuration": 0.5}},
                  children=[father])


def documents():
    docs = {"UI/Panel/TeachContentPanel": panel(),
            "UI/TeachContent/TeachIcon": icon(),
}
    for name, texts in TIPS.items():
        docs["UI/TeachContent/" + name] = tip(name, *texts)
    for i, lesson in enumerate(LESSONS):
        docs["UI/TeachContent/" + lesson[0]] = card(i, *lesson)
    return docs


if __name__ == "__main__":
    raise SystemExit(output.run(documents, __doc__.splitlines()[0]))
