#include "game/Scripts/Manager/MonoController.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/SceneMgr.h"

namespace game {

void RegisterMonoController(engine::TypeRegistry& types) {
    engine::RegisterComponent<MonoController>(types, "MonoController", [](auto&) {});
}

void MonoController::OnEnable() {
    GetNode().MakePersistent();
    GameManager::Instance().StartUp();
}

void MonoController::OnStart() {
    // The controller that lives is the first scene's: a run that starts in a fight has no scene
    // change to bring its music. Started once the scene is up, so its objects are made as before.
    SceneMgr::Instance().PlaySceneMusic(engine::Engine::Get().Scenes().ActiveName());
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
