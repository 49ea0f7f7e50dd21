#pragma once
// The tutorial's overlay: the jump and run tips, the lesson icon and under it the current lesson's
// card with its tick marks. One hide request at a time: while an element fades out on a hide,
// every other hide request is dropped.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UIGroup.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class TeachContent;

class TeachContentPanel : public BasePanel {
public:
    static constexpr engine::Vec3 kTipPosition{404, 200, 0};
    static constexpr engine::Vec3 kIconPosition{218, 458, 0};

    engine::Ref<engine::UIGroup> canvasGroup;
    engine::Ref<engine::Node> currentJumpTip, currentRunTip, currentTeachIcon;
    // Where every element goes; set in the panel's template.
    engine::Ref<engine::Node> father;
    float fadeDuration = 0.5f;
    bool isCleaning = false;
    engine::Vec3 type1_position{303, 313, 0};
    // Cards tagged "PreAttack" carry a telegraph strip on top and sit lower.
    engine::Vec3 type2_position{303, 262, 0};
    std::string teachStageStringPath;
    // The lesson card now shown.
    engine::Ref<engine::Node> currentTeachStage;
    engine::Ref<TeachContent> currentTeachContent;

    void OnStart() override;
    void OnDisable() override;

    void ShowJumpTip();
    void HideJumpTip();
    void ShowRunTip();
    void HideRunTip();
    void ShowTeachIcon();
    void ShowTeachStageContent();
    // At a lesson change: the card fades out, then the new lesson's card comes in.
    void HideTeachStageContent();
    // At the end: card and icon fade out together.
    void HideTeachIcon();
    // Shows tick `missionIndex` of the current lesson's card, at once or as soon as the card is up.
    void MissionCompleted(int missionIndex);

private:
    void ShowTicks();
    std::string ticksLesson_;  // the lesson whose completed missions `ticks_` holds
    std::vector<int> ticks_;
    engine::Node* Place(const std::string& path, engine::Vec3 position);
    void HideTip(engine::Ref<engine::Node> TeachContentPanel::*tip);
    bool listening_ = false;
};

}  // namespace game
