#include "game/Scripts/Manager/SceneMgr.h"

#include "game/Scripts/Manager/MonoManager.h"

namespace game {

namespace {
engine::Routine LoadRoutine(std::string sceneName, std::function<void()> callback, bool isOverride) {
    auto op = engine::Engine::Get().Scenes().LoadAsync(
        sceneName, isOverride ? engine::LoadMode::Single : engine::LoadMode::Additive);
    if (!op) co_return;
    while (!op->isDone) co_await engine::NextFrame{};
    if (callback) callback();
}
}  // namespace

void SceneMgr::LoadScene(const std::string& sceneName, std::function<void()> action, bool isOverride) {
    engine::Engine::Get().Scenes().Load(sceneName,
                                        isOverride ? engine::LoadMode::Single : engine::LoadMode::Additive);
    if (action) action();
}

void SceneMgr::LoadSceneAsync(const std::string& sceneName, std::function<void()> callback, bool isOverride) {
    MonoManager::Instance().StartRoutine(LoadRoutine(sceneName, std::move(callback), isOverride));
}

}  // namespace game
