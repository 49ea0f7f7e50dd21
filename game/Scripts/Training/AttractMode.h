#pragma once
// Attract mode: after a while on the main menu without input, a bot fight of the endless mode plays
// behind the menu; any input ends it at once and the menu's own scene comes back, with the panels
// the menu had. The menu takes no input meanwhile (the bot's pad would move its focus), and the
// input that ends the fight is spent on that: neither the fight nor the menu acts on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Takes down every panel the fight put up (the fade of a scene change the fight began, too,
    // unless that change is what brings the menu back).
    void RestorePanels(bool fadeToo);
    void OnSuspendedPress() { pressed_ = true; }

    float skill_;
    uint64_t seed_;
    int runs_ = 0;
    float idle_ = 0;
    std::string last_;
    bool pressed_ = false;  // a press reached the menu while the fight played (a script's click)
    bool settle_ = false;   // woken: the panels are looked over once more when the menu is back
    std::vector<std::string> menuPanels_;
    std::unique_ptr<AutoPlayer> bot_;
};

}  // namespace game
