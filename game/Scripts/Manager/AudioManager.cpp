/*
 * Music plays through one reused source, while each effect gets a source of its own on a shared
 * node. Named sounds are loaded asynchronously and start in the load callbacks; a clip passed in
 * directly starts at once. FXList tracks the running effects, and Update, hooked into MonoManager
 * by the constructor, destroys those that have finished.
 */
#include "game/Scripts/Manager/AudioManager.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "game/Scripts/Manager/MonoManager.h"
#include "game/Scripts/Manager/ResManager.h"
#include "game/Scripts/Manager/SettingManager.h"

namespace game {

AudioManager::AudioManager() {
    MonoManager::Instance().AddUpdateEventListener(
        engine::Callback<void()>::Bind(this, &AudioManager::Update));
}

void AudioManager::Update() {
    // Walking from the back keeps the erase harmless: removing entry 1 of 3 moves entry 2 down,
    // and that one has already been visited. Entries whose source is already gone are dropped as
    // well.
    for (size_t i = FXList.size(); i-- > 0;) {
        engine::AudioSource* source = FXList[i].Get();
        if (source && source->IsPlaying()) continue;
        if (source) engine::Object::Destroy(source);
        FXList.erase(FXList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

engine::AudioSource* AudioManager::MusicPlayer() {
    // The reference is tested on each call, so a new node and source are made when the old ones no
    // longer exist.
    if (!BGM) {
        BGM = engine::Engine::Get().CreateNode("BGM")->AddComponent<engine::AudioSource>();
        BGM->SetBus(engine::AudioBus::Music);  // gives way under the blows
    }
    return BGM.Get();
}

engine::Node* AudioManager::FXHolder() {
    if (!FXobj) FXobj = engine::Engine::Get().CreateNode("FX");
    return FXobj.Get();
}

// --- music ---

void AudioManager::PlayBGM(const std::string& name) {
    MusicPlayer();
    ResManager::Instance().LoadAsync<AudioSO>("Audio/BGM/" + name,
                                              [this](std::shared_ptr<AudioSO> so) { OnBGMLoaded(so); });
}

void AudioManager::OnBGMLoaded(const std::shared_ptr<AudioSO>& so) {
    if (!so) return;
    if (so->type == AudioType::BGM) currentBGMSO = so;
    if (so->clips.empty()) return;
    // The scene may have been replaced while the record loaded; play in the one active now.
    engine::AudioSource* player = MusicPlayer();
    player->SetClip(so->clips[0]);
    player->SetLoop(so->isLoop);
    // The record's own level is scaled by the player's setting: 0.5 at a setting of 0.8 plays at
    // 0.4.
    player->SetVolume(so->audioVolume * SettingManager::bgmValue);
    player->Play();
}

void AudioManager::StopBGM() {
    // The source is silenced, not halted; the next record loaded sets its volume again.
    if (BGM) BGM->SetVolume(0);
}

void AudioManager::PauseBGM() {
    if (BGM) BGM->Pause();
}

void AudioManager::ChangeBGMVolume(float v) {
    SettingManager::bgmValue = v;
    if (BGM && currentBGMSO) BGM->SetVolume(SettingManager::bgmValue * currentBGMSO->audioVolume);
}

// --- effects ---

void AudioManager::PlayFX(const std::string& name, bool isRandom, FXCallback callBack) {
    FXHolder();
    ResManager::Instance().LoadAsync<AudioSO>(
        "Audio/FX/" + name, [this, name, isRandom, callBack = std::move(callBack)](
                                std::shared_ptr<AudioSO> so) { OnFXLoaded(name, isRandom, callBack, so); });
}

// Picks a clip other than the one this name played last. With three clips and 1 played last, it
// draws again until it gets 0 or 2. The starting value of -1 matches no index, so a first draw is
// accepted at once.
int AudioManager::ChooseClip(const std::string& name, size_t clipCount) {
    auto it = lastRandomIndexDict.find(name);
    int last = it == lastRandomIndexDict.end() ? -1 : it->second;
    int index = 0;
    // A single clip must skip the draw: its index would equal the last one from the second play
    // on, and the loop would never end.
    if (clipCount > 1) {
        const int n = static_cast<int>(clipCount);
        do index = engine::Random::Range(n);
        while (index == last);
    }
    lastRandomIndexDict[name] = index;
    return index;
}

void AudioManager::OnFXLoaded(const std::string& name, bool isRandom, const FXCallback& callBack,
                              const std::shared_ptr<AudioSO>& so) {
    // A record that is missing or has no clips ends here, so the caller's callback is not run.
    if (!so || so->clips.empty()) return;
    int index = isRandom ? ChooseClip(name, so->clips.size()) : 0;
    auto* source = FXHolder()->AddComponent<engine::AudioSource>();
    source->SetClip(so->clips[static_cast<size_t>(index)]);
    source->SetLoop(so->isLoop);
    source->SetVolume(SettingManager::fxValue * so->audioVolume);
    source->Play();
    FXList.emplace_back(source);
    // The callback comes last, when the source is playing and listed, so the caller can keep the
    // pointer for StopFX.
    if (callBack) callBack(source);
}

void AudioManager::PlayFX(engine::AudioClipPtr clip) {
    // An animation entry without a clip has nothing to play.
    if (!clip) return;
    auto* source = FXHolder()->AddComponent<engine::AudioSource>();
    source->SetClip(std::move(clip));
    source->SetLoop(false);
    source->SetVolume(SettingManager::fxValue);
    source->Play();
    FXList.emplace_back(source);
}

void AudioManager::StopFX(engine::AudioSource* source) {
    if (!source) return;
    // The pointer is only compared until it is found in the list, so a source that Update has
    // already removed is ignored, not touched.
    auto it = std::find_if(FXList.begin(), FXList.end(),
                           [source](const engine::Ref<engine::AudioSource>& r) { return r.Get() == source; });
    if (it == FXList.end()) return;
    source->Stop();
    FXList.erase(it);
    engine::Object::Destroy(source);
}

void AudioManager::ChangeFXVolume(float v) {
    SettingManager::fxValue = v;
    for (auto& source : FXList)
        if (source) source->SetVolume(v);
}

void AudioManager::ClearFXList() {
    FXList.clear();
}

}  // namespace game
