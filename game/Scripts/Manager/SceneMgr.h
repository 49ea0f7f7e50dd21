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

    // The faded scene change: cover the screen, swap the scenes' panels and the scene behind it,
    // uncover, then show the new scene's panels. Does nothing when either name is empty.
    void TransitionToScene(const std::string& sceneFrom, const std::string& sceneToGo);
    // The scene's music: the fight scenes have one, the menu none.
    void PlaySceneMusic(const std::string& sceneName);

private:
    void StartFade(const std::string& sceneFrom, const std::string& sceneToGo);
    void HidePanelInScene(const std::string& sceneFrom);
    void ShowPanelInScene(const std::string& sceneToGo);
};

}  // namespace game
