#pragma once
// The training overlay, drawn while the renderer's debug overlay is on (F3 in the window,
// --overlay anywhere): every volume in its colour, each fighter's state, move, timeline and gauges,
// the player's chain windows, the telegraph colour, a display of the last inputs with the frames
// between them, the frame time and the time scale.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/Engine.h"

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
    void DrawFighter(engine::Canvas& canvas, const FighterView& v, float x, float y);

    std::deque<InputRow> rows_;
    engine::RenderSystem* render_ = nullptr;
    int drawer_ = 0, source_ = 0;
};

}  // namespace game
