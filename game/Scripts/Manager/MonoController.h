#pragma once
// Lends plain services a frame step and timed routines: it lives on a persistent node of the first
// scene and calls its start hooks once before its first frame and its update hooks every frame.
#include <vector>

#include "engine/core/Callback.h"
#include "game/Scripts/Manager/SingletonMono.h"

namespace game {

class MonoController : public SingletonMono<MonoController> {
public:
    using Action = engine::Callback<void()>;

    void AddStartEventListener(const Action& action) { StartEvents.push_back(action); }
    void RemoveStartEventListener(const Action& action) { RemoveLast(StartEvents, action); }
    void AddUpdateEventListener(const Action& action) { UpdateEvents.push_back(action); }
    void RemoveUpdateEventListener(const Action& action) { RemoveLast(UpdateEvents, action); }

    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;

    std::vector<Action> StartEvents;
    std::vector<Action> UpdateEvents;

private:
    static void RemoveLast(std::vector<Action>& list, const Action& action);
};

}  // namespace game
