#pragma once
// What a widget draws: images and labels. A graphic with raycastTarget takes the pointer: the
// topmost one under a pointer decides which widget gets it.
#include "engine/core/Component.h"
#include "engine/render/Canvas.h"

namespace engine {

class UISystem;
namespace uilayout {
struct Frame;
}

class UIGraphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    // Set by the widget that owns this graphic, not authored: a state tint multiplied into the
    // colour, and an alpha factor (a toggle's check mark shows and hides with it).
    Color stateTint = Color::White();
    float displayAlpha = 1;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float a) { color.a = a; }

protected:
    friend class UISystem;
    // Draws into `canvas` in the frame given, with the groups' alpha; only the UI system draws.
    virtual void Draw(Canvas& canvas, const uilayout::Frame& frame, float alpha, UISystem& ui) = 0;

    Color FinalColor(float groupAlpha) const {
        Color c = color * stateTint;
        c.a *= groupAlpha * displayAlpha;
        return c;
    }
};

}  // namespace engine
