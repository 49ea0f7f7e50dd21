#pragma once
// Every tip, lesson icon and lesson card of the tutorial panel: fades its element in on game time,
// fades it out and goes away on request, and knows the card's tick marks.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIGroup.h"

namespace game {

class TeachContent : public engine::Component {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.5f;
    // The tick marks, one per mission in the lesson's order: nodes with "Finished" in their names.
    std::vector<engine::Ref<engine::Node>> finishedList;

    void OnEnable() override;
    // Stops the fade-in, fades out, then calls `callback` and destroys the element.
    void DisableMe(std::function<void()> callback);
    void ClearFinishedList() { finishedList.clear(); }
    void FindAllFinished();
    bool IsFadingOut() const { return fadingOut_; }

private:
    engine::Routine FadeIn();
    engine::Routine FadeOut(std::function<void()> callback);
    engine::RoutineHandle fadeIn_{};
    bool fadingOut_ = false;
};

}  // namespace game
