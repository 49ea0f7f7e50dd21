#pragma once
// Attract mode: after a while on the main menu without input, a bot fight of the endless mode plays
// behind the menu; any input ends it at once and the menu's own scene comes back.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace game {

class AutoPlayer;

class AttractMode : public engine::System {
public:
    static constexpr float kIdleSeconds = 30;  // of real time on the resting menu

    AttractMode(float skill, uint64_t seed);
    ~AttractMode() override;

    bool Active() const { return static_cast<bool>(bot_); }
    float IdleSeconds() const { return idle_; }

    void OnPlatformEvents() override;
    void OnShutdown() override;

private:
    // What every device but the bot's reads now; a change is input.
    std::string DeviceState() const;
    bool MenuAtRest() const;
    void Start();
    void Stop(bool backToMenu);

    float skill_;
    uint64_t seed_;
    int runs_ = 0;
    float idle_ = 0;
    std::string last_;
    std::unique_ptr<AutoPlayer> bot_;
};

}  // namespace game
