/*
 * Switches a touch button between its normal and pressed look. OnStart finds the input button and
 * applies the normal look; OnLateFrame then polls IsPressed and calls Apply only when the state
 * differs from the one shown.
 */
#include "game/Scripts/UI/TouchButtonLook.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/Scripts/Player/MobileInputBtn.h"

namespace game {

void RegisterTouchButtonLook(engine::TypeRegistry& types) {
    engine::RegisterComponent<TouchButtonLook>(types, "TouchButtonLook", [](auto& r) {
        r.Field("visual", &TouchButtonLook::visual);
        r.Field("face", &TouchButtonLook::face);
        r.Field("glyph", &TouchButtonLook::glyph);
        r.Field("normalColor", &TouchButtonLook::normalColor);
        r.Field("pressedColor", &TouchButtonLook::pressedColor);
        r.Field("glyphNormalColor", &TouchButtonLook::glyphNormalColor);
        r.Field("glyphPressedColor", &TouchButtonLook::glyphPressedColor);
        r.Field("pressedScale", &TouchButtonLook::pressedScale);
    });
}

void TouchButtonLook::OnStart() {
    button_ = GetNode().Find<MobileInputBtn>();
    Apply(false);
}

void TouchButtonLook::OnLateFrame() {
    // Without an input button the look stays unpressed.
    bool pressed = button_ && button_->IsPressed();
    if (!shown_ || pressed != pressedShown_) Apply(pressed);
}

void TouchButtonLook::Apply(bool pressed) {
    // Records what is on screen, which is what OnLateFrame compares against; without it the look
    // would be set again every frame.
    shown_ = true;
    pressedShown_ = pressed;
    if (face) face->SetColor(pressed ? pressedColor : normalColor);
    if (glyph) glyph->color = pressed ? glyphPressedColor : glyphNormalColor;
    if (visual) {
        // The scale is absolute, not multiplied onto the current one, so repeated presses do not
        // shrink the visual further.
        float s = pressed ? pressedScale : 1.0f;
        visual->SetLocalScale({s, s, 1});
    }
}

}  // namespace game
