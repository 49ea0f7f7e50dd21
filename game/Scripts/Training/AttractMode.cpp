#include "game/Scripts/Training/AttractMode.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"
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
        // The bot plays on a pad of its own; only what a person does counts.
        if (d == &input->SecondGamepad()) continue;
        out += d->Layout() + ":";
        if (d == &input->Keyboard()) {
            out += input->Keyboard().AnyDown() ? "1;" : "0;";
        } else if (d->Layout() == "Mouse") {
            for (auto* c : kMouseControls) Append(out, *d, c);
        } else if (d->Layout() == "Touchscreen") {
            // A finger that went down this frame is still queued; it must wake the menu before the
            // touch buttons see it.
            out += fmt::format("{},{};", input->Touchscreen().ActiveTouches().size(),
                               input->Touchscreen().PendingReports());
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
    bool input = now != last_ || std::exchange(pressed_, false);
    last_ = std::move(now);
    if (bot_) {
        if (input) {
            Stop(true);
        } else if (e.Scenes().ActiveName() != kFightScene) {
            Stop(false);  // the fight ended by itself (the bot died) and went back to the menu
        } else {
            bot_->OnPlatformEvents();
        }
        return;
    }
    // The fight's objects ran their frame once more after the wake and may have asked for panels.
    if (std::exchange(settle_, false)) RestorePanels(true);
    if (input || !MenuAtRest()) {
        idle_ = 0;
        return;
    }
    idle_ += e.time.unscaledDeltaTime;
    if (idle_ >= kIdleSeconds) Start();
}

void AttractMode::Start() {
    engine::Engine& e = engine::Engine::Get();
    if (!e.Scenes().Has(kFightScene)) return;
    idle_ = 0;
    // The menu's panel stays up: the fight plays behind it.
    if (!e.Scenes().Load(kFightScene)) {
        engine::Log::Warning("Attract mode: the scene '{}' failed to load", kFightScene);
        return;
    }
    menuPanels_ = UIManager::Instance().LivePanels();
    if (auto* ui = engine::UISystem::Find()) {
        ui->SetInputSuspended(true);
        ui->onSuspendedPress.Add(engine::Callback<void()>::Bind(this, &AttractMode::OnSuspendedPress));
    }
    bot_ = std::make_unique<AutoPlayer>(skill_, seed_ + uint64_t(runs_++), true);
    last_ = DeviceState();
}

void AttractMode::Stop(bool backToMenu) {
    bot_->OnShutdown();
    bot_.reset();
    if (auto* input = engine::InputSystem::Find()) input->SecondGamepad().Unplug();
    idle_ = 0;
    if (auto* ui = engine::UISystem::Find()) {
        ui->onSuspendedPress.Remove(engine::Callback<void()>::Bind(this, &AttractMode::OnSuspendedPress));
        ui->SetInputSuspended(false);
    }
    if (backToMenu) {
        // Spent on waking: the press neither acts in the fight nor on the menu that comes back.
        if (auto* input = engine::InputSystem::Find()) input->ConsumeHeld();
        engine::Engine::Get().Scenes().Load(kMenuScene);
        settle_ = true;
    }
    RestorePanels(backToMenu);
    last_ = DeviceState();
}

void AttractMode::RestorePanels(bool fadeToo) {
    if (!UIManager::Exists()) return;
    UIManager& ui = UIManager::Instance();
    auto names = ui.LivePanels();
    auto loading = ui.LoadingPanels();
    names.insert(names.end(), loading.begin(), loading.end());
    for (const std::string& name : names) {
        if (std::find(menuPanels_.begin(), menuPanels_.end(), name) != menuPanels_.end()) continue;
        if (name == "FadePanel" && !fadeToo) continue;
        ui.HidePanel(name);
    }
}

void AttractMode::OnShutdown() {
    if (bot_) bot_->OnShutdown();
    bot_.reset();
}

}  // namespace game
