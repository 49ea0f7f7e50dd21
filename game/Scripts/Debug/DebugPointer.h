#pragma once
// A development aid: logs every press and release of a pointer on its user-interface object.
#include "engine/core/Component.h"
#include "engine/ui/UIEvents.h"

namespace game {

class DebugPointer : public engine::Component, public engine::UIEventHandler {
public:
    uint32_t HandledEvents() const override { return engine::kUIPointerDown | engine::kUIPointerUp; }
    void OnPointerDown(const engine::PointerEvent& eventData) override;
    void OnPointerUp(const engine::PointerEvent& eventData) override;
};

}  // namespace game
