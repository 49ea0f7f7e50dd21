#pragma once
// One music track at a time and any number of overlapping effects, all named by their records under
// "Audio/BGM/" and "Audio/FX/". Records are loaded again on every request, so a sound starts at the
// earliest a frame after it was asked for. The music player and the effect holder belong to the scene
// that was active when they were made and go away with it; the next request makes new ones.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Node.h"
#include "game/Scripts/DataAssets/AudioSO.h"
#include "game/Scripts/Manager/Singleton.h"

namespace game {

class AudioManager : public Singleton<AudioManager> {
public:
    using FXCallback = std::function<void(engine::AudioSource*)>;

    // Hooks the per-frame cleanup; only if the frame-hook controller already exists.
    AudioManager();

    // Refs rather than pointers: the player, the holder and the tracked effects can go away with
    // their scene at any time, and must then read as absent.
    engine::Ref<engine::AudioSource> BGM;
    std::shared_ptr<AudioSO> currentBGMSO;  // the last music record loaded
    engine::Ref<engine::Node> FXobj;
    std::vector<engine::Ref<engine::AudioSource>> FXList;
    std::unordered_map<std::string, int> lastRandomIndexDict;

    // Drops every effect that has stopped playing, walking from the end so removals keep the walk.
    void Update();

    void PlayBGM(const std::string& name);
    // Silences the track; it keeps running, and a volume change makes it heard again.
    void StopBGM();
    void PauseBGM();
    void ChangeBGMVolume(float v);

    // `callBack` gets the new source once the record has arrived; never for a missing or empty record.
    void PlayFX(const std::string& name, bool isRandom, FXCallback callBack = {});
    // A clip carried by an animation record, at the effect volume.
    void PlayFX(engine::AudioClipPtr clip);
    void StopFX(engine::AudioSource* source);
    // Live effects take `v` as it is; their records' factors are not applied again.
    void ChangeFXVolume(float v);
    // Forgets the tracked effects without stopping them (they go with their scene).
    void ClearFXList();

private:
    engine::AudioSource* MusicPlayer();
    engine::Node* FXHolder();
    int ChooseClip(const std::string& name, size_t clipCount);
    void OnBGMLoaded(const std::shared_ptr<AudioSO>& so);
    void OnFXLoaded(const std::string& name, bool isRandom, const FXCallback& callBack,
                    const std::shared_ptr<AudioSO>& so);
};

}  // namespace game
