#pragma once
// Loads resources by path: a template becomes a new live copy, a record is shared.
#include <functional>
#include <string>

#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/MonoManager.h"
#include "game/Scripts/Manager/Singleton.h"

namespace game {

class ResManager : public Singleton<ResManager> {
public:
    template <class T>
    engine::LoadResult<T> Load(const std::string& path) {
        return engine::Resources::Get().Load<T>(path);
    }
    template <class T>
    engine::LoadResult<T> LoadInPosition(const std::string& path, engine::Vec3 position) {
        return engine::Resources::Get().LoadInPosition<T>(path, position);
    }
    // Runs on the frame-hook controller; without one nothing starts and the callback never runs.
    template <class T>
    void LoadAsync(const std::string& path, std::function<void(engine::LoadResult<T>)> callback) {
        MonoManager::Instance().StartRoutine(LoadRoutine<T>(path, std::move(callback)));
    }

private:
    template <class T>
    static engine::Routine LoadRoutine(std::string path,
                                       std::function<void(engine::LoadResult<T>)> callback) {
        auto request = engine::Resources::Get().LoadAsync(path);
        while (!request->isDone) co_await engine::NextFrame{};
        if (callback) callback(engine::Resources::Get().Take<T>(*request));
    }
};

}  // namespace game
