#pragma once
// The player's heads-up display; its elements listen for the player's events themselves.
#include "engine/ui/UIGroup.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class PlayerPanel : public BasePanel {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.5f;

    void OnEnable() override;
};

}  // namespace game
