/*
 * Counts real time while the main menu rests, starts a bot-driven fight once the count is full and
 * ends it on input. OnPlatformEvents runs the whole cycle: it compares a text snapshot of the
 * devices with the previous one, then either drives or stops the bot, or advances or clears the
 * idle count. Whether bot_ is set separates these two halves. It also decides whether the virtual
 * pad is part of the snapshot, so Start and Stop take a new snapshot after changing it; an old one
 * would read as input on the next frame.
 */
#include "game/Scripts/Training/AttractMode.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Training/AutoPlayer.h"

namespace game {

namespace {

constexpr const char* kMenuScene = "MainMenuScene";
constexpr const char* kFightScene = "EndlessModeScene";

const char* const kPadControls[] = {
    "buttonSouth",  "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder", "leftTrigger",
    "rightTrigger", "start",      "select",     "dpad",        "leftStick",    "rightStick"};
const char* const kMouseControls[] = {"position", "leftButton", "rightButton", "middleButton", "scroll"};

void Append(std::string& out, engine::InputDevice& d, std::string_view control) {
    engine::Vec2 v;
    // Rounding to three decimals hides finer changes: 0.1234 and 0.1231 both read 0.123.
    if (d.Read(control, v)) out += fmt::format("{:.3f},{:.3f};", v.x, v.y);
}

}  // namespace

AttractMode::AttractMode(float skill, uint64_t seed) : skill_(skill), seed_(seed) {}
AttractMode::~AttractMode() = default;

std::string AttractMode::DeviceState() const {
    auto* input = engine::InputSystem::Find();
    if (!input) return {};
    std::string out;
    for (engine::InputDevice* d : input->Devices()) {
        // The bot plays on the virtual pad; only what a person does counts.
        if (bot_ && d == &input->Gamepad()) continue;
        // The layout name goes in before any reading, so a device that is added or removed also
        // changes the text and counts as input.
        out += d->Layout() + ":";
        if (d == &input->Keyboard()) {
            out += input->Keyboard().AnyDown() ? "1;" : "0;";
        } else if (d->Layout() == "Mouse") {
            for (auto* c : kMouseControls) Append(out, *d, c);
        } else if (d->Layout() == "Touchscreen") {
            out += fmt::format("{};", input->Touchscreen().ActiveTouches().size());
        } else if (d->Layout() == "Gamepad") {
            for (auto* c : kPadControls) Append(out, *d, c);
        } else {
            Append(out, *d, "stick");
            Append(out, *d, "trigger");
        }
    }
    return out;
}

bool AttractMode::MenuAtRest() const {
    engine::Engine& e = engine::Engine::Get();
    if (e.Scenes().ActiveName() != kMenuScene || !UIManager::Exists()) return false;
    auto panels = UIManager::Instance().LivePanels();
    return panels.size() == 1 && panels.front() == "MainMenuPanel";
}

void AttractMode::OnPlatformEvents() {
    engine::Engine& e = engine::Engine::Get();
    std::string now = DeviceState();
    bool input = now != last_;
    last_ = std::move(now);
    if (bot_) {
        // Input is tested before the bot gets its turn, so the bot presses nothing more in the
        // frame a person takes over.
        if (input) {
            Stop(true);
        } else if (e.Scenes().ActiveName() != kFightScene) {
            Stop(false);  // the fight ended by itself (the bot died) and went back to the menu
        } else {
            bot_->OnPlatformEvents();
        }
        return;
    }
    if (input || !MenuAtRest()) {
        idle_ = 0;
        return;
    }
    // Unscaled time keeps the count running even when the game's time scale is zero.
    idle_ += e.time.unscaledDeltaTime;
    if (idle_ >= kIdleSeconds) Start();
}

void AttractMode::Start() {
    engine::Engine& e = engine::Engine::Get();
    if (!e.Scenes().Has(kFightScene)) return;
    // Cleared before the load, so a failed load waits another full kIdleSeconds instead of trying
    // again on the next frame.
    idle_ = 0;
    // The menu's panel stays up: the fight plays behind it.
    if (!e.Scenes().Load(kFightScene)) {
        engine::Log::Warning("Attract mode: the scene '{}' failed to load", kFightScene);
        return;
    }
    // A new seed for each run that loaded: a seed of 7 gives 7, then 8, then 9.
    bot_ = std::make_unique<AutoPlayer>(skill_, seed_ + uint64_t(runs_++));
    last_ = DeviceState();  // the pad the bot takes over no longer counts
}

void AttractMode::Stop(bool backToMenu) {
    // The bot lets go of the pad before it is destroyed, since the pad counts again in the
    // snapshot below.
    bot_->OnShutdown();
    bot_.reset();
    idle_ = 0;
    last_ = DeviceState();
    if (backToMenu) engine::Engine::Get().Scenes().Load(kMenuScene);
}

void AttractMode::OnShutdown() {
    if (bot_) bot_->OnShutdown();
    bot_.reset();
}

}  // namespace game
