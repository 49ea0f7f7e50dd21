#pragma once
// The base of widgets that take input: buttons, sliders, toggles, text fields. It keeps track of
// the pointers pressing and hovering it and tints its target graphic by state (and may swap its
// texture); the UI system draws a frame in focusColor around the focused one.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

enum class UISelectableState { Normal, Hovered, Pressed, Disabled };

class UISelectable : public Component, public UIEventHandler {
public:
    bool interactable = true;
    bool navigable = true;         // keyboard/gamepad focus may land here
    Ref<UIGraphic> targetGraphic;  // what the looks apply to; default: the graphic on this node
    Color normalColor{1, 1, 1, 1};
    Color hoveredColor{0.9f, 0.9f, 0.9f, 1};
    Color pressedColor{0.7f, 0.7f, 0.7f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    Color focusColor{1, 0.82f, 0.35f, 1};
    // Textures for the states on an image target; empty keeps the image's own.
    std::string hoveredTexture, pressedTexture, disabledTexture;

    // Its own flag and every group above it.
    bool IsInteractable() const;
    bool IsFocused() const;
    bool IsPressed() const;  // a pointer went down on it and is still over it
    bool IsHovered() const;
    UISelectableState State() const;

    // A navigation move while focused; true when the widget used it itself (a slider along its axis).
    virtual bool OnNavigate(UINavDirection) { return false; }
    uint32_t HandledEvents() const override {
        return kUIPointerDown | kUIPointerUp | kUIPointerEnter | kUIPointerExit;
    }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class UISystem;
    // Applies the state's look; the UI system calls it every frame before drawing.
    virtual void RefreshVisuals();

private:
    std::vector<int> down_, inside_;  // pointer ids
};

}  // namespace engine
