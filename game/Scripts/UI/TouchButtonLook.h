#pragma once
// The pressed look of an on-screen touch button: while a finger holds the button on its node, the
// face takes the pressed colour and the visual shrinks a little about its centre. Only the visual
// child scales, so the button's own rectangle (its touch area) never changes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Canvas.h"

namespace engine {
class Node;
class UIImage;
class UILabel;
}  // namespace engine

namespace game {

class MobileInputBtn;

class TouchButtonLook : public engine::Component {
public:
    engine::Ref<engine::Node> visual;    // scaled while pressed
    engine::Ref<engine::UIImage> face;   // recoloured while pressed
    engine::Ref<engine::UILabel> glyph;  // recoloured while pressed
    engine::Color normalColor{0.06f, 0.05f, 0.07f, 0.42f};
    engine::Color pressedColor{0.78f, 0.2f, 0.14f, 0.38f};  // see-through, like the face at rest
    engine::Color glyphNormalColor{0.95f, 0.92f, 0.86f, 0.9f};
    engine::Color glyphPressedColor{1, 1, 1, 1};
    float pressedScale = 0.92f;

    void OnStart() override;
    void OnLateFrame() override;

private:
    void Apply(bool pressed);
    engine::Ref<MobileInputBtn> button_;
    bool shown_ = false, pressedShown_ = false;
};

}  // namespace game
