#pragma once
// The user interface: screen-space canvases of widgets, drawn after the world, with a pointer
// router (mouse and every touch) and keyboard/gamepad navigation. Widgets are components, authored
// in templates like any other:
//
//   UICanvas       root; renderMode Overlay | Camera | World, camera, referenceResolution [1920, 1080],
//                  matchWidthOrHeight (0 width .. 1 height), sortOrder. Children draw in order, later
//                  ones on top.
//   UIRect         anchorMin, anchorMax, pivot, sizeDelta, offsetMin, offsetMax (canvas units, y up);
//                  the node's position is the pivot's offset from the anchor point, its rotation and
//                  scale apply about the pivot. Point test: ContainsScreenPoint.
//   UIGroup        alpha (multiplies everything below), blocksPointer, interactable,
//                  ignoreParentGroups.
//   UIImage        color, raycastTarget, shape Rectangle | RoundedRectangle | Ellipse, cornerRadius,
//                  texture, textureRect, fillMethod None | Horizontal | Vertical | Radial,
//                  fillOrigin Left | Right | Bottom | Top, fillClockwise, fillAmount.
//   UILabel        text, fontSize, color, alignment Left | Center | Right,
//                  verticalAlignment Top | Middle | Bottom, wrap, font, raycastTarget (off).
//   UIButton       onClick. Looks (all selectables): interactable, navigable, targetGraphic,
//                  normalColor, hoveredColor, pressedColor, disabledColor, focusColor,
//                  hoveredTexture, pressedTexture, disabledTexture.
//   UIToggle       isOn, graphic (the check mark); onValueChanged(bool).
//   UISlider       value, minValue, maxValue, wholeNumbers, direction LeftToRight | RightToLeft |
//                  BottomToTop | TopToBottom, fillRect, handleRect, navigationStep;
//                  onValueChanged(float).
//   UIScrollView   content, horizontal, vertical, scrollSensitivity.
//   UITextField    text, characterLimit, textLabel, placeholder; onValueChanged, onEndEdit.
//   UIPointerEvents  pointer press/release/click/enter/exit/drag/scroll notices with pointer id and
//                  position, for nodes that ask for them.
//
// Node references in fields ("fillRect": "Fill/Bar") are paths below the template's root.
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISelectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWidgets.h"
