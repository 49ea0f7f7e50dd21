#pragma once
// Part of the main menu scene: opens the menu's panel once, before the scene's first frame.
#include "engine/core/Component.h"

namespace game {

class MainMenuController : public engine::Component {
public:
    void OnStart() override;
};

}  // namespace game
