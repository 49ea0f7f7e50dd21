#pragma once
// Refills while the medicine cools down, and times that cool-down for the player: the player may
// drink again only when this calls back.
#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIImage.h"

namespace game {

class MedicineMask : public engine::Component {
public:
    engine::Ref<engine::UIImage> mask;
    float canNotMedicineDuration = 0;  // authored per template

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void UseMedicine(engine::Callback<void()> callback);
    engine::Routine WaitMedicineCoolDown(engine::Callback<void()> callback);
};

}  // namespace game
