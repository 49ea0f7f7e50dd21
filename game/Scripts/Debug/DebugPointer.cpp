/*
 * Logs the name of its node whenever a pointer press or release is delivered to it, and registers
 * no fields because there is nothing to configure.
 */
#include "game/Scripts/Debug/DebugPointer.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace game {

void RegisterDebugPointer(engine::TypeRegistry& types) {
    engine::RegisterComponent<DebugPointer>(types, "DebugPointer", [](auto&) {});
}

void DebugPointer::OnPointerDown(const engine::PointerEvent&) {
    engine::Log::Info("OnPointerDown: " + GetNode().Name());
}

void DebugPointer::OnPointerUp(const engine::PointerEvent&) {
    engine::Log::Info("OnPointerUp: " + GetNode().Name());
}

}  // namespace game
