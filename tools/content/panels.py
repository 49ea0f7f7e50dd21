#!/usr/bin/env python3
"""Writes the yes/no dialogs of the menus ("UI/Panel/QuitCue", "UI/Panel/TeachCue"): one box, a
title, a message and the "Yes" and "No" buttons, differing only in their component and texts; and
the touch controls ("UI/Panel/OperatePanel").
The build runs it into its own assets/ folder (see output.py):
python3 tools/content/panels.py --out build/dev/assets

Sizes are in the canvas's reference pixels (1920x1080); colours are RGBA in 0..1.
"""
import math

import output

INK = [0.93, 0.9, 0.84, 1]
RED = [0.75, 0.18, 0.14]
FILL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]}
BUTTON = [340, 104]

# The dialogs, by panel name: the title (with its Chinese word) and the message.
DIALOGS = {
    "QuitCue": ("Leave ShaQi?  退出", "The fight will wait for you."),
    "TeachCue": ("Tutorial not finished  教学",
                 "You have not finished the tutorial yet. Go to the endless challenge anyway?"),
}


def widget(name, rect, *comps, position=None, children=()):
    n = {"name": name}
    if position is not None:
        n["position"] = position
    n["components"] = [{"type": "UIRect", "fields": rect}] + list(comps)
    if children:
        n["children"] = list(children)
    return n


def image(**fields):
    return {"type": "UIImage", "fields": fields}


def label(text, size, color, **extra):
    fields = {"text": text, "fontSize": size, "color": color, "alignment": "Center"}
    fields.update(extra)
    return {"type": "UILabel", "fields": fields}


def top(size):
    # Hung from the top edge of the box, centred.
    return {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": size}


def button(name, x):
    bottom = {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": BUTTON}
    left = {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [8, BUTTON[1] * 0.56]}
    return widget(name, bottom, image(color=[1, 1, 1, 1], shape="RoundedRectangle", cornerRadius=12),
                  {"type": "UIButton", "fields": {
                      "normalColor": [0.075, 0.068, 0.078, 0.86], "hoveredColor": [0.24, 0.17, 0.15, 0.95],
                      "pressedColor": [0.62, 0.15, 0.12, 1], "disabledColor": [0.1, 0.1, 0.1, 0.45],
                      "focusColor": [0.95, 0.78, 0.42, 1]}},
                  position=[x, 44], children=[
                      widget("Accent", left, image(color=RED + [1], shape="RoundedRectangle", cornerRadius=3,
                                                   raycastTarget=False), position=[18, 0]),
                      widget("Text", FILL, label(name, 44, INK))])


def dialog(panel, title, message):
    box = widget("Box", {"sizeDelta": [1000, 500]},
                 image(color=[0.085, 0.078, 0.09, 0.98], shape="RoundedRectangle", cornerRadius=20), children=[
                     widget("TopBrush", top([920, 5]), image(color=RED + [0.9], shape="RoundedRectangle",
                                                             cornerRadius=2, raycastTarget=False),
                            position=[0, -26]),
                     widget("Title", top([900, 90]), label(title, 56, INK), position=[0, -56]),
                     widget("Message", top([860, 140]),
                            label(message, 36, INK[:3] + [0.8], verticalAlignment="Top", wrap=True),
                            position=[0, -160]),
                     button("Yes", -200),
                     button("No", 200)])
    # The panel starts transparent; its component fades it in and answers the buttons.
    return widget(panel, FILL, {"type": "UIGroup", "fields": {"alpha": 0}},
                  {"type": panel, "fields": {"fadeDuration": 0.3}},
                  children=[widget("Dim", FILL, image(color=[0.04, 0.038, 0.045, 0.7])), box])


# The touch controls, for two thumbs on a phone held sideways: movement bottom left with medicine
# and the weapon switch along the left edge, the actions in an arc about the light attack in the
# bottom right corner, the pause button in the top right corner (the level plate moves aside for it);
# the middle of the screen, where the camera keeps the fight, and the band above it, where the
# tutorial's lesson cards go, stay clear. Each button hangs from its corner of the screen, so the
# canvas's scaling keeps it thumb-sized and in reach at every aspect from 4:3 to 21:9, and none
# reaches the HUD: the status block (top left) and the level plate (top right). A finger presses a
# button anywhere in its square, so the squares, not only the rings, stay apart.
# A button is (operation, corner, centre from that corner, diameter, glyph, caption); the node is
# named after the operation with "Btn".
LEFT, RIGHT, TOP_RIGHT = [0, 0], [1, 0], [1, 1]
LIGHT_AT = (-250, 240)


def arc(degrees, radius=340):
    a = math.radians(degrees)
    return [round(LIGHT_AT[0] + radius * math.cos(a)), round(LIGHT_AT[1] + radius * math.sin(a))]


TOUCH_BUTTONS = [
    ("MoveLeft", LEFT, [310, 200], 200, "◀", ""),
    ("MoveRight", LEFT, [540, 200], 200, "▶", ""),
    ("Medicine", LEFT, [110, 340], 160, "药", "Medicine"),
    ("SwitchWeapon", LEFT, [110, 520], 160, "换", "Switch"),
    ("LightAttack", RIGHT, list(LIGHT_AT), 220, "轻", "Light"),
    ("HeavyAttack", RIGHT, arc(188), 160, "重", "Heavy"),
    ("Parry", RIGHT, arc(148), 160, "挡", "Parry"),
    ("Dodge", RIGHT, arc(110), 160, "闪", "Dodge"),
    ("Jump", RIGHT, arc(76), 160, "跳", "Jump"),
    ("Setting", TOP_RIGHT, [-110, -110], 130, "Ⅱ", "Pause"),
]
# A thumb rolls from one move button onto the other: a finger that slides onto either takes it.
SLIDE_IN = {"MoveLeft", "MoveRight"}
# The pause button's column, kept free at the right of the top band (see teach.py).
PAUSE_COLUMN = 200
FACE = [0.06, 0.05, 0.07, 0.42]
# Pressed, a face tints red but stays as see-through as at rest: a held parry must not hide the
# minion behind it.
PRESSED = [0.78, 0.2, 0.14, 0.38]
GLYPH = [0.95, 0.92, 0.86, 0.9]
# Captions are at least 30 canvas units: 2 mm on a 6.5" phone of 2400x1080, where a unit is 1.12 px.
CAPTION_SIZE = 30


def touch_button(op, corner, at, size, glyph, caption):
    name = op + "Btn"
    path = name + "/Visual/"
    rect = {"anchorMin": corner, "anchorMax": corner, "sizeDelta": [size, size]}
    caption_size = max(CAPTION_SIZE, round(size * 0.15))
    caption_h = round(caption_size * 1.3)
    caption_y = round(size * 0.12)
    glyph_rect = dict(FILL, offsetMin=[0, caption_y + caption_h - 6] if caption else [0, 0])
    caption_rect = {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                    "sizeDelta": [size, caption_h]}
    parts = [
        widget("Ring", FILL, image(color=[0.95, 0.9, 0.82, 0.26], shape="Ellipse", raycastTarget=False)),
        widget("Face", dict(FILL, offsetMin=[5, 5], offsetMax=[-5, -5]),
               image(color=FACE, shape="Ellipse", raycastTarget=False)),
        # The arrows are small in the font: they get a larger size.
        widget("Glyph", glyph_rect, label(glyph, round(size * (0.4 if caption else 0.6)), GLYPH,
                                          verticalAlignment="Middle", wrap=False)),
    ]
    if caption:
        parts.append(widget("Caption", caption_rect,
                            label(caption, caption_size, INK[:3] + [0.85], verticalAlignment="Middle", wrap=False),
                            position=[0, caption_y]))
    return widget(name, rect,
                  {"type": "MobileInputBtn", "fields": {"playerInput": op, "treatSlideOutAsUp": True,
                                                        "allowMultiTouch": False, "takeSlideIn": op in SLIDE_IN}},
                  {"type": "TouchButtonLook", "fields": {
                      "visual": name + "/Visual", "face": path + "Face", "glyph": path + "Glyph",
                      "normalColor": FACE, "pressedColor": PRESSED, "glyphNormalColor": GLYPH,
                      "glyphPressedColor": [1, 1, 1, 1], "pressedScale": 0.92}},
                  position=at, children=[widget("Visual", FILL, children=parts)])


def operate_panel():
    # Translucent, and it never takes the pointer: the buttons read the fingers themselves.
    return widget("OperatePanel", FILL, {"type": "UIGroup", "fields": {"alpha": 0, "blocksPointer": False}},
                  {"type": "OperatePanel", "fields": {"fadeDuration": 0.5}},
                  {"type": "MobileInputBridge", "fields": {}},
                  children=[touch_button(*b) for b in TOUCH_BUTTONS])


def documents():
    docs = {"UI/Panel/" + name: dialog(name, *texts) for name, texts in DIALOGS.items()}
    docs["UI/Panel/OperatePanel"] = operate_panel()
    return docs


if __name__ == "__main__":
    raise SystemExit(output.run(documents, __doc__.splitlines()[0]))
