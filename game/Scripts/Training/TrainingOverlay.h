#pragma once
// The training overlay, drawn while the renderer's debug overlay is on (F3 in the window,
// --overlay anywhere): every volume in its colour, each fighter's state, move, timeline and gauges,
// the player's chain windows, the telegraph colour, a display of the last inputs with the frames
// between them, the frame time and the time scale.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Canvas.h"

namespace engine {
class Canvas;
class DebugCanvas;
class RenderSystem;
}  // namespace engine

namespace game {

struct FighterView;

class TrainingOverlay : public engine::System {
public:
    // One row of the input display: the controls held, and for how many frames.
    struct InputRow {
        std::string held;
        uint64_t frames = 0;
    };
    static constexpr size_t kInputRows = 14;

    // Where the overlay's boxes go on a screen of W x H pixels, clear of `taken` (screen rectangles
    // the game shows) and of each other: the fighters' panels (the player's first, when there is
    // one; narrower where the full panel finds no room), the frame and the time scale with the
    // legend of the volumes below them (where there is room), and the input display (as many rows
    // as fit, at least four). A box with no room anywhere is left out: it has no size.
    struct Layout {
        std::vector<engine::Rect> fighters;
        engine::Rect legend, inputs;
        size_t legendRows = 0, inputRows = 0;
    };
    static Layout Arrange(float W, float H, std::vector<engine::Rect> taken, bool player, size_t others);
    // What the overlay keeps clear of: everything the panels on screen draw (the HUD, the touch
    // controls, the tutorial's cards) but full-screen washes, and the renderer's own timing line.
    static std::vector<engine::Rect> TakenRects(float W, float H);

    // The controls held this frame, devices merged, as the display spells them ("" for none).
    static std::string HeldControls();

    const std::deque<InputRow>& InputRows() const { return rows_; }
    // Adds this frame's held controls to the display.
    void SampleInputs(const std::string& held);

    void OnEndFrame() override;
    void OnShutdown() override;

private:
    void Attach(engine::RenderSystem& render);
    void DrawWorld(engine::DebugCanvas& canvas);
    void DrawScreen(engine::Canvas& canvas);
    void DrawFighter(engine::Canvas& canvas, const FighterView& v, const engine::Rect& box);

    std::deque<InputRow> rows_;
    engine::RenderSystem* render_ = nullptr;
    int drawer_ = 0, source_ = 0;
};

}  // namespace game
