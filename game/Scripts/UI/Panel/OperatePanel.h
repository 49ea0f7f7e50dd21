#pragma once
// The on-screen touch controls. It only fades in on real time; its buttons work by themselves.
#include "engine/ui/UIGroup.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class OperatePanel : public BasePanel {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.5f;

    void OnEnable() override;
};

}  // namespace game
