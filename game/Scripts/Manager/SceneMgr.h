#pragma once
// Loads scenes by name, at once or over frames.
#include <functional>
#include <string>

#include "game/Scripts/Manager/Singleton.h"

namespace game {

class SceneMgr : public Singleton<SceneMgr> {
  public:
    // Replaces the open scenes when `isOverride`, else loads beside them; then calls `action`.
    void LoadScene(const std::string& sceneName, std::function<void()> action = {}, bool isOverride = true);
    // Runs on the frame-hook controller (so it outlives the scene it replaces); `callback` runs in the
    // frame after the one in which the load completed.
    void LoadSceneAsync(const std::string& sceneName, std::function<void()> callback = {},
                        bool isOverride = true);
};

}  // namespace game
