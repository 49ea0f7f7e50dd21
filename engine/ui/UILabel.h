#pragma once
// A text label: UTF-8 (Chinese included) in the game's font, drawn in its rectangle with the given
// alignment, wrapped at the rectangle's width when `wrap` is on (lines break at '\n' always).
// `fontSize` is in canvas units; the text is rendered at the pixel size it is shown at and cached.
#include <string>

#include "engine/ui/UIGraphic.h"

namespace engine {

enum class UITextAlign { Left, Center, Right };
enum class UITextVAlign { Top, Middle, Bottom };

class UILabel : public UIGraphic {
public:
    UILabel() { raycastTarget = false; }
    std::string text;
    float fontSize = 32;
    UITextAlign alignment = UITextAlign::Left;
    UITextVAlign verticalAlignment = UITextVAlign::Middle;
    bool wrap = true;
    std::string font = "Fonts/wqy-microhei.ttc";

    const std::string& GetText() const { return text; }
    void SetText(std::string t) { text = std::move(t); }

    // Where the text was last drawn, in local units (x, y = bottom-left); empty before the first draw.
    const Rect& LastTextRect() const { return lastTextRect_; }

protected:
    void Draw(Canvas& canvas, const uilayout::Frame& frame, float alpha, UISystem& ui) override;

private:
    Rect lastTextRect_;
};

}  // namespace engine
