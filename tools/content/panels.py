#!/usr/bin/env python3
"""Writes the yes/no dialogs of the menus ("UI/Panel/QuitCue", "UI/Panel/TeachCue"): one box, a
title, a message and the "Yes" and "No" buttons, differing only in their component and texts.
The build runs it into its own assets/ folder (see output.py):
python3 tools/content/panels.py --out build/dev/assets

Sizes are in the canvas's reference pixels (1920x1080); colours are RGBA in 0..1.
"""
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


def documents():
    return {"UI/Panel/" + name: dialog(name, *texts) for name, texts in DIALOGS.items()}


if __name__ == "__main__":
    raise SystemExit(output.run(documents, __doc__.splitlines()[0]))
