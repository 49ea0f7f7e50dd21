#pragma once
// The autoplay fighter: each frame, before the devices are read, it looks at the fight as a player
// would (ViewFighters, the HUD's facts), asks its BotBrain what to hold and presses the virtual
// gamepad, so the same bindings, actions and handlers run as for a person.
#include <array>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "game/Scripts/Training/BotBrain.h"

namespace game {

class AutoPlayer : public engine::System {
public:
    // `secondPad`: it presses the input system's second virtual pad instead of the first (which
    // scripts press), so that what a person does on the first stays apart.
    AutoPlayer(float skill, uint64_t seed, bool secondPad = false)
        : brain_(skill, seed), secondPad_(secondPad) {}

    BotBrain& Brain() { return brain_; }
    // While paused the bot lets go of everything and presses nothing.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // The situation of the current engine's fight; false when there is no live player.
    static bool Look(BotSituation& out);

    void OnPlatformEvents() override;
    void OnShutdown() override;

private:
    enum Button { kLight, kHeavy, kParry, kDodge, kJump, kSwitch, kMedicine, kRun, kButtons };
    void Apply(const BotControls& c);
    void ReleaseAll();
    engine::GamepadDevice& Pad(engine::InputSystem& input) const {
        return secondPad_ ? input.SecondGamepad() : input.Gamepad();
    }

    BotBrain brain_;
    bool secondPad_ = false;
    bool paused_ = false;
    std::array<bool, kButtons> down_{};
    std::array<bool, kButtons> tapped_{};  // a tap held for one frame is let go in the next
    float moveX_ = 0;
    bool touched_ = false;
};

}  // namespace game
