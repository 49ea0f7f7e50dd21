#pragma once
// Seeded random presses on every device (keys, pad buttons and sticks, touches, the mouse, clicks
// on the widgets on screen, the pad pulled out), for long unattended runs: the same seed presses
// the same things at the same frames, so a run that fails can be played again.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/automation/InputScript.h"
#include "engine/core/Engine.h"

namespace app {

class RandomInput : public engine::System {
public:
    RandomInput(uint64_t seed, engine::ScriptSink& sink, int width, int height);
    void OnPlatformEvents() override;
    // One frame of presses and releases (OnPlatformEvents calls it with the frames done so far).
    void Step(int64_t frame);

    // The controls it presses, for the check that each is one the devices know.
    static const std::vector<std::string>& Keys();
    static const std::vector<std::string>& PadButtons();
    static const std::vector<std::string>& Sticks();
    static const std::vector<std::string>& Widgets();  // node names it clicks and touches
    uint64_t Actions() const { return actions_; }      // presses so far

private:
    struct Held {
        int kind;  // 0 key, 1 pad button, 2 stick, 3 touch, 4 mouse button
        std::string control;
        int finger = 0;
        float x = 0, y = 0;
        int64_t until = 0;  // released at this frame
    };
    uint64_t Next();
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24); }
    bool IsHeld(int kind, const std::string& control) const;
    void Release(const Held& h);
    void Act(int64_t frame);

    uint64_t state_;
    engine::ScriptSink& sink_;
    float width_, height_;
    std::vector<Held> held_;
    uint64_t actions_ = 0;
};

}  // namespace app
