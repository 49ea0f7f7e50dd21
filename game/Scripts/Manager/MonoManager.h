#pragma once
// Forwards to the current MonoController; while there is none every call is dropped.
#include "engine/core/Routine.h"
#include "game/Scripts/Manager/MonoController.h"
#include "game/Scripts/Manager/Singleton.h"

namespace game {

class MonoManager : public Singleton<MonoManager> {
public:
    using Action = engine::Callback<void()>;

    void AddStartEventListener(const Action& action) {
        if (auto* c = MonoController::Instance()) c->AddStartEventListener(action);
    }
    void RemoveStartEventListener(const Action& action) {
        if (auto* c = MonoController::Instance()) c->RemoveStartEventListener(action);
    }
    void AddUpdateEventListener(const Action& action) {
        if (auto* c = MonoController::Instance()) c->AddUpdateEventListener(action);
    }
    void RemoveUpdateEventListener(const Action& action) {
        if (auto* c = MonoController::Instance()) c->RemoveUpdateEventListener(action);
    }
    // None (a zero handle) without a controller.
    engine::RoutineHandle StartRoutine(engine::Routine routine) {
        auto* c = MonoController::Instance();
        return c ? c->StartRoutine(std::move(routine)) : engine::RoutineHandle{};
    }
    void StopRoutine(engine::RoutineHandle handle) {
        if (auto* c = MonoController::Instance()) c->StopRoutine(handle);
    }
    // Every routine on the controller, whoever started it.
    void StopAllRoutines() {
        if (auto* c = MonoController::Instance()) c->StopAllRoutines();
    }
};

}  // namespace game
