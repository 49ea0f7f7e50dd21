#include "app/RandomInput.h"

#include <algorithm>

namespace app {

namespace {

// About one press every 24 frames (five a second at 120 Hz): enough to reach every panel, few enough
// that a fight still goes on between them.
constexpr int kActEvery = 24;

}  // namespace

const std::vector<std::string>& RandomInput::Keys() {
    // The pause key and Enter are rarer in the draw below; F3/F4 toggle the overlay.
    static const std::vector<std::string> keys = {
        "a", "d", "leftArrow", "rightArrow", "upArrow", "downArrow", "j",   "k",  "s", "space",
        "w", "e", "r",         "p",          "enter",   "escape",    "tab", "f3", "f4"};
    return keys;
}

const std::vector<std::string>& RandomInput::PadButtons() {
    static const std::vector<std::string> buttons = {
        "buttonSouth",   "buttonEast",  "buttonWest",   "buttonNorth", "leftShoulder",
        "rightShoulder", "leftTrigger", "rightTrigger", "start",       "select",
        "dpad/up",       "dpad/down",   "dpad/left",    "dpad/right"};
    return buttons;
}

const std::vector<std::string>& RandomInput::Sticks() {
    static const std::vector<std::string> sticks = {"leftStick", "rightStick"};
    return sticks;
}

const std::vector<std::string>& RandomInput::Widgets() {
    // Everything a player clicks but the main menu's quit, which would end the run.
    static const std::vector<std::string> widgets = {
        "TeachMode",   "EndlessMode", "Setting",      "OperateBtn",     "SoundSettingBtn",
        "GraphicBtn",  "BackBtn",     "ResumeBtn",    "QuitToMenuBtn",  "Yes",
        "No",          "BgmSlider",   "FxSlider",     "BlurToggle",     "StickToggle",
        "TrailToggle", "MoveLeftBtn", "MoveRightBtn", "LightAttackBtn", "HeavyAttackBtn",
        "ParryBtn",    "JumpBtn",     "DodgeBtn",     "MedicineBtn",    "SwitchWeaponBtn",
        "SettingBtn"};
    return widgets;
}

RandomInput::RandomInput(uint64_t seed, engine::ScriptSink& sink, int width, int height)
    : state_(seed), sink_(sink), width_(static_cast<float>(width)), height_(static_cast<float>(height)) {}

// splitmix64: the same numbers from the same seed with every compiler and library.
uint64_t RandomInput::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void RandomInput::OnPlatformEvents() {
    Step(static_cast<int64_t>(engine::Engine::Get().time.frameCount));
}

bool RandomInput::IsHeld(int kind, const std::string& control) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held& h) { return h.kind == kind && h.control == control; });
}

void RandomInput::Release(const Held& h) {
    switch (h.kind) {
        case 0:
            sink_.Key(h.control, false);
            break;
        case 1:
            sink_.PadButton(h.control, false);
            break;
        case 2:
            sink_.Stick(h.control, 0, 0);
            break;
        case 3:
            sink_.Touch(h.finger, Below(8) == 0 ? "canceled" : "ended", h.x, h.y);
            break;
        default:
            sink_.MouseButton(h.control, false, h.x, h.y);
            break;
    }
}

void RandomInput::Step(int64_t frame) {
    for (size_t i = 0; i < held_.size();) {
        if (held_[i].until <= frame) {
            Held h = held_[i];
            held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
            Release(h);
        } else {
            // A held finger sometimes slides (on or off its button).
            if (held_[i].kind == 3 && Below(6) == 0) {
                held_[i].x += Unit() * 80 - 40;
                held_[i].y += Unit() * 80 - 40;
                sink_.Touch(held_[i].finger, "moved", held_[i].x, held_[i].y);
            }
            ++i;
        }
    }
    if (Below(kActEvery) == 0) Act(frame);
}

void RandomInput::Act(int64_t frame) {
    ++actions_;
    const int64_t hold = 1 + Below(90);
    int roll = Below(100);
    if (roll < 30) {
        // Pausing and confirming stop the fight: a twentieth of the key presses.
        const auto& keys = Keys();
        std::string key = keys[static_cast<size_t>(Below(static_cast<int>(keys.size())))];
        if ((key == "p" || key == "escape" || key == "enter" || key == "tab") && Below(4) != 0) key = "j";
        if (IsHeld(0, key)) return;
        sink_.Key(key, true);
        held_.push_back({0, key, 0, 0, 0, frame + hold});
    } else if (roll < 50) {
        const auto& buttons = PadButtons();
        std::string b = buttons[static_cast<size_t>(Below(static_cast<int>(buttons.size())))];
        if ((b == "start" || b == "select") && Below(4) != 0) b = "buttonWest";
        if (IsHeld(1, b)) return;
        sink_.PadButton(b, true);
        held_.push_back({1, b, 0, 0, 0, frame + hold});
    } else if (roll < 60) {
        const std::string& s = Sticks()[static_cast<size_t>(Below(2))];
        if (IsHeld(2, s)) return;
        sink_.Stick(s, Unit() * 2 - 1, Unit() * 2 - 1);
        held_.push_back({2, s, 0, 0, 0, frame + hold});
    } else if (roll < 75) {
        // A click on a widget on screen, if it is there.
        const auto& widgets = Widgets();
        const std::string& w = widgets[static_cast<size_t>(Below(static_cast<int>(widgets.size())))];
        float x = 0, y = 0;
        if (engine::ScriptClicks::Locate(w, x, y)) sink_.Click(w);
    } else if (roll < 87) {
        // A finger: on a widget (the touch panel's buttons) or anywhere.
        int finger = Below(10);
        for (auto& h : held_)
            if (h.kind == 3 && h.finger == finger) return;
        const auto& widgets = Widgets();
        float x = Unit() * width_, y = Unit() * height_;
        if (Below(2) == 0)
            engine::ScriptClicks::Locate(
                widgets[static_cast<size_t>(Below(static_cast<int>(widgets.size())))], x, y);
        sink_.Touch(finger, "began", x, y);
        held_.push_back({3, "", finger, x, y, frame + hold});
    } else if (roll < 98) {
        float x = Unit() * width_, y = Unit() * height_;
        if (Below(3) != 0) {
            sink_.MouseMove(x, y);
            return;
        }
        std::string b = Below(2) == 0 ? "leftButton" : "rightButton";
        if (IsHeld(4, b)) return;
        sink_.MouseButton(b, true, x, y);
        held_.push_back({4, b, 0, x, y, frame + std::min<int64_t>(hold, 20)});
    } else {
        // The pad pulled out lets go of everything held on it.
        sink_.PadUnplug();
        std::erase_if(held_, [](const Held& h) { return h.kind == 1 || h.kind == 2; });
    }
}

}  // namespace app
