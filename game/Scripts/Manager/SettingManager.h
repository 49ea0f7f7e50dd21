#pragma once
// The player's settings for this run; they start from these defaults every time and are never stored.
namespace game {

struct SettingManager {
    static inline bool openStickEffect = true;
    static inline bool openBlurEffect = true;
    static inline bool openTrailEffect = true;
    static inline float fxValue = 1.0f;
    static inline float bgmValue = 0.5f;
    static inline bool haveBeenTaught = false;
};

}  // namespace game
