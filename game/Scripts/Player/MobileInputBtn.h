#pragma once
// One on-screen touch button. It tracks the fingers that began a touch inside its screen rectangle
// and reports to the touch bridge once per frame: at most one down and one up call, in that order,
// however many fingers were involved. A touch that begins outside and slides in presses it only
// where `takeSlideIn` is set (the move buttons, so a thumb can roll from one to the other).
// It reads the raw touches of the touch screen, not the action bindings, so it works whatever lies
// over it; the settings panel blocks the bridge instead.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/Scripts/Manager/PlayerInput.h"

namespace engine {
class Camera;
class UICanvas;
class UIRect;
}  // namespace engine

namespace game {

enum class TouchPhaseCustom : int32_t { None = 0, Down = 1, Pressing = 2, Up = 3 };

class MobileInputBtn : public engine::Component {
public:
    PlayerInput playerInput = PlayerInput::None;
    bool treatSlideOutAsUp = true;  // a finger sliding out of the rectangle lets go
    bool allowMultiTouch = false;   // several fingers may hold the button at once
    bool takeSlideIn = false;       // a finger that slides onto the button takes it from the one it left

    engine::Ref<engine::UIRect> rectTransform;
    engine::Ref<engine::UICanvas> rootCanvas;
    engine::Ref<engine::Camera> uiCamera;  // none when the root draws straight onto the screen

    std::vector<int> trackedFingerIndices;
    int pressingCount = 0;
    int downThisFrameCount = 0;
    int upThisFrameCount = 0;

    bool IsPressed() const { return pressingCount > 0; }
    bool IsDownThisFrame() const { return downThisFrameCount > 0; }
    bool IsUpThisFrame() const { return upThisFrameCount > 0; }

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    // Writes a warning; kept for binding to a control while trying the touch screen out.
    void TestInput();

    // The "touch" section of the current engine's traces; added once.
    static void AddTraceSection();

private:
    bool Inside(engine::Vec2 screen) const;
    void TakeFromOthers(int finger);
};

}  // namespace game

template <>
struct engine::EnumNames<game::TouchPhaseCustom> {
    static const std::vector<std::pair<const char*, game::TouchPhaseCustom>>& Table() {
        using P = game::TouchPhaseCustom;
        static const std::vector<std::pair<const char*, P>> t = {
            {"None", P::None}, {"Down", P::Down}, {"Pressing", P::Pressing}, {"Up", P::Up}};
        return t;
    }
};
