/*
 * Runs the medicine cool-down from an event whose argument is the callback to fire at the end.
 * While enabled, the component listens for that event, and each request starts a routine that
 * fills the mask from empty to full. It expects one request at a time, since two running routines
 * would both write the same fill.
 */
#include "game/Scripts/UI/MedicineMask.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterMedicineMask(engine::TypeRegistry& types) {
    engine::RegisterComponent<MedicineMask>(types, "MedicineMask", [](auto& r) {
        r.Field("canNotMedicineDuration", &MedicineMask::canNotMedicineDuration);
    });
}

namespace {
// Adding and removing both build their callback here, so the removal names the same object and
// method as the registration.
engine::Callback<void(engine::Callback<void()>)> Listener(MedicineMask* self) {
    return engine::Callback<void(engine::Callback<void()>)>::Bind(self, &MedicineMask::UseMedicine);
}
}  // namespace

void MedicineMask::OnCreate() {
    mask = GetNode().Find<engine::UIImage>();
}
void MedicineMask::OnEnable() {
    EventCenter::Instance().AddEventListener(Events::UseMedicine, Listener(this));
}
void MedicineMask::OnDisable() {
    if (EventCenter::Exists())
        EventCenter::Instance().RemoveEventListener(Events::UseMedicine, Listener(this));
}

void MedicineMask::UseMedicine(engine::Callback<void()> callback) {
    StartRoutine(WaitMedicineCoolDown(std::move(callback)));
}

// Counts scaled frame time, so the cool-down follows the game's time scale. With a duration of 2
// and frames of 0.5 the fill reads 0.25, 0.5, 0.75, 1. A duration of 0 skips the loop, and the
// callback fires without waiting a frame.
engine::Routine MedicineMask::WaitMedicineCoolDown(engine::Callback<void()> callback) {
    if (mask) mask->fillAmount = 0;
    float elapsed = 0;
    while (elapsed < canNotMedicineDuration) {
        elapsed += engine::Time::DeltaTime();
        if (mask) mask->fillAmount = elapsed / canNotMedicineDuration;
        co_await engine::NextFrame{};
    }
    if (mask) mask->fillAmount = 1;
    if (callback) callback();
}

}  // namespace game
