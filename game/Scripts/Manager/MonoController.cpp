/*
 * Runs the registered start and update hooks from the engine's own callbacks, and calls
 * GameManager::StartUp each time it is enabled.
 */
#include "game/Scripts/Manager/MonoController.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/GameManager.h"

namespace game {

void RegisterMonoController(engine::TypeRegistry& types) {
    engine::RegisterComponent<MonoController>(types, "MonoController", [](auto&) {});
}

void MonoController::OnEnable() {
    GetNode().MakePersistent();
    GameManager::Instance().StartUp();
}

void MonoController::OnStart() {
    // A copy: a hook may add or remove hooks while it runs.
    auto list = StartEvents;
    for (auto& a : list) a();
}

void MonoController::OnFrame() {
    // With the copy, a hook added during this frame first runs in the next, and one removed still
    // runs in this.
    auto list = UpdateEvents;
    for (auto& a : list) a();
}

void MonoController::RemoveLast(std::vector<Action>& list, const Action& action) {
    // Searching from the back removes the newest duplicate: A, B, A becomes A, B.
    for (auto i = list.size(); i-- > 0;)
        if (list[i] == action) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

}  // namespace game
