#pragma once
// The endless mode's level number, updated whenever the spawner moves to the next level.
#include "engine/ui/UIGroup.h"
#include "engine/ui/UILabel.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class EndlessPanel : public BasePanel {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.5f;
    engine::Ref<engine::UILabel> levelText;

    void OnEnable() override;
    void OnDisable() override;
    void UpdateEndlessLevelText(int value);
};

}  // namespace game
