#include "game/Scripts/Player/MobileInputBtn.h"

#include <algorithm>

#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/Manager/MobileInputBridge.h"
#include "game/Scripts/Manager/UIManager.h"

namespace game {

void RegisterMobileInputBtn(engine::TypeRegistry& types) {
    engine::RegisterComponent<MobileInputBtn>(types, "MobileInputBtn", [](auto& r) {
        r.Field("playerInput", &MobileInputBtn::playerInput);
        r.Field("treatSlideOutAsUp", &MobileInputBtn::treatSlideOutAsUp);
        r.Field("allowMultiTouch", &MobileInputBtn::allowMultiTouch);
        r.Field("takeSlideIn", &MobileInputBtn::takeSlideIn);
    });
}

// A missing link leaves the rest of the chain null. Without a rectangle, Inside is false and the
// button takes no fingers.
void MobileInputBtn::OnCreate() {
    rectTransform = GetNode().Find<engine::UIRect>();
    rootCanvas = rectTransform ? rectTransform->RootCanvas() : nullptr;
    uiCamera = rootCanvas ? rootCanvas->PointerCamera() : nullptr;
}

void MobileInputBtn::OnEnable() {
    auto& touchscreen = engine::InputSystem::Get().Touchscreen();
    // The touchscreen is shared, so tracking is switched on only if nothing else has done so.
    if (!touchscreen.ExtendedTracking()) touchscreen.EnableExtendedTracking();
}

bool MobileInputBtn::Inside(engine::Vec2 screen) const {
    // The rectangle's own test goes through its canvas's camera (uiCamera) when it has one.
    return rectTransform && rectTransform->ContainsScreenPoint(screen);
}

void MobileInputBtn::OnFrame() {
    pressingCount = downThisFrameCount = upThisFrameCount = 0;
    const auto& touches = engine::InputSystem::Get().Touchscreen().ActiveTouches();
    auto find = [&](int finger) -> const engine::Touch* {
        for (const auto& t : touches)
            if (t.finger == finger) return &t;
        return nullptr;
    };

    for (size_t i = trackedFingerIndices.size(); i-- > 0;) {
        const engine::Touch* t = find(trackedFingerIndices[i]);
        bool released = !t || t->phase == engine::TouchPhase::Ended ||
                        t->phase == engine::TouchPhase::Canceled ||
                        (treatSlideOutAsUp && !Inside(t->position));
        if (released) {
            ++upThisFrameCount;
            trackedFingerIndices.erase(trackedFingerIndices.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++pressingCount;
        }
    }

    if (allowMultiTouch || trackedFingerIndices.empty()) {
        for (const auto& t : touches) {
            bool began = t.phase == engine::TouchPhase::Began;
            bool slid = takeSlideIn && t.phase == engine::TouchPhase::Moved;
            if (!began && !slid) continue;
            if (std::find(trackedFingerIndices.begin(), trackedFingerIndices.end(), t.finger) !=
                trackedFingerIndices.end())
                continue;
            if (!Inside(t.position)) continue;
            if (slid) TakeFromOthers(t.finger);
            trackedFingerIndices.push_back(t.finger);
            ++pressingCount;
            ++downThisFrameCount;
            if (!allowMultiTouch) break;
        }
    }

    // Without a bridge the reports have no receiver.
    MobileInputBridge* bridge = MobileInputBridge::Instance();
    if (!bridge) return;
    if (downThisFrameCount > 0) bridge->OnButtonDown(playerInput);
    if (pressingCount > 0) bridge->OnButtonPressing(playerInput);
    if (upThisFrameCount > 0) bridge->OnButtonUp(playerInput);
}

void MobileInputBtn::TakeFromOthers(int finger) {
    // The button the finger leaves lets go before this one reports its press, whichever of the two
    // runs first in the frame: a thumb rolling from one move button onto the other turns the walk
    // instead of ending it with the release.
    for (MobileInputBtn* other : engine::Engine::Get().FindAll<MobileInputBtn>()) {
        if (other == this) continue;
        auto it = std::find(other->trackedFingerIndices.begin(), other->trackedFingerIndices.end(), finger);
        if (it == other->trackedFingerIndices.end()) continue;
        other->trackedFingerIndices.erase(it);
        ++other->upThisFrameCount;
        if (other->pressingCount > 0) --other->pressingCount;
        if (MobileInputBridge* bridge = MobileInputBridge::Instance()) bridge->OnButtonUp(other->playerInput);
    }
}

void MobileInputBtn::TestInput() {
    engine::Log::Warning("测试触控");
}

namespace {
// Kept in the engine's own state, so another engine starts with the flag unset.
struct TouchTraceSection {
    bool added = false;
};
}  // namespace

void MobileInputBtn::AddTraceSection() {
    bool& added = engine::Engine::Get().State<TouchTraceSection>().added;
    if (added) return;
    added = true;
    // While the touch panel is up: each button by the operation it stands for, where it lies in
    // screen pixels (x, y of the top-left corner, width, height) and whether a finger holds it, so
    // tests and tools can press buttons by name.
    engine::Trace::AddSection("touch", []() -> engine::Trace::Json {
        if (!UIManager::Exists()) return nullptr;
        auto& panels = UIManager::Instance().panelDict;
        auto it = panels.find("OperatePanel");
        // A missing or hidden panel gives null rather than an empty button list.
        if (it == panels.end() || !it->second || !it->second->GetNode().ActiveInHierarchy()) return nullptr;
        engine::Trace::Json buttons = engine::Trace::Json::array();
        for (auto* b : it->second->GetNode().FindAllInChildren<MobileInputBtn>()) {
            // A button without a rectangle is still listed, with a default one.
            engine::Rect r = b->rectTransform ? b->rectTransform->ScreenBounds() : engine::Rect{};
            buttons.push_back({{"playerInput", engine::EnumName(b->playerInput)},
                               {"rect", {r.x, r.y, r.w, r.h}},
                               {"pressed", b->IsPressed()}});
        }
        engine::Trace::Json j;
        j["buttons"] = std::move(buttons);
        auto* bridge = MobileInputBridge::Instance();
        // Without a bridge both values are null, which differs from a move of 0 or an unblocked
        // state.
        j["move"] = bridge ? engine::Trace::Json(bridge->currentMove.x) : engine::Trace::Json(nullptr);
        j["blocked"] = bridge ? engine::Trace::Json(bridge->blockOperate) : engine::Trace::Json(nullptr);
        return j;
    });
}

}  // namespace game
