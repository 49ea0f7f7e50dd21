#pragma once
// One tab page of the settings panel: fades in on real time, and fades out before the next page
// loads.
#include <functional>

#include "engine/ui/UIGroup.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class SettingContent : public BasePanel {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.2f;

    void OnEnable() override;
    void DisableMe(std::function<void()> callback);

private:
    engine::Routine FadeOut(std::function<void()> callback);
    engine::RoutineHandle fadeIn_{};
};

}  // namespace game
