#pragma once
// The full-screen fade of a scene change: covers the screen, lets the change happen behind it,
// waits, uncovers and removes itself.
#include <functional>

#include "engine/ui/UIGroup.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class FadePanel : public BasePanel {
public:
    float fadeDuration = 0.3f;
    float loadingDuration = 1;
    engine::Ref<engine::UIGroup> canvasGroup;

    void OnEnable() override;
    void StartFade(std::function<void()> fadeInCallBack, std::function<void()> fadeOutCallBack);

private:
    engine::Routine Run(std::function<void()> fadeInCallBack, std::function<void()> fadeOutCallBack);
};

}  // namespace game
