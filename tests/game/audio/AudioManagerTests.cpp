#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/MonoController.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "support/GameTestEngine.h"

using namespace game;
using engine::AudioSource;
using engine::Log;
using engine::LogLevel;
using engine::Ref;

namespace {

constexpr float kDt = 1.0f / 120.0f;
namespace fs = std::filesystem;

// Small records of our own, so the tests do not move when the game's sounds are rebalanced; the
// clips are the built ones.
const std::map<std::string, std::string> kRecords = {
    {"Audio/FX/Three",
     R"({"record": "AudioSO", "fields": {"type": "FX", "clips": ["Audio/Clips/BladeHit1", "Audio/Clips/BladeHit2",
         "Audio/Clips/BladeHit3"], "isLoop": false, "audioVolume": 0.5}})"},
    {"Audio/FX/Steps",
     R"({"record": "AudioSO", "fields": {"type": "FX", "clips": ["Audio/Clips/FootStep1"], "isLoop": true,
         "audioVolume": 0.6}})"},
    {"Audio/FX/Click",
     R"({"record": "AudioSO", "fields": {"type": "FX", "clips": ["Audio/Clips/BtnClick"]}})"},
    {"Audio/FX/Empty", R"({"record": "AudioSO", "fields": {"type": "FX", "clips": []}})"},
    {"Audio/BGM/Track",
     R"({"record": "AudioSO", "fields": {"type": "BGM", "clips": ["Audio/Clips/FootStep2"], "isLoop": true,
         "audioVolume": 0.5}})"},
    {"Audio/BGM/Silent",
     R"({"record": "AudioSO", "fields": {"type": "BGM", "clips": [], "audioVolume": 0.25}})"},
};

class AudioManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        root_ = fs::temp_directory_path() / ("shaqi_audiomgr_" + std::to_string(getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const auto& [path, text] : kRecords) {
            fs::path file = root_ / (path + ".json");
            fs::create_directories(file.parent_path());
            std::ofstream(file) << text;
        }
        engine::Audio::SetResourceRoot(SHAQI_TEST_ASSETS);
        engine::Resources::Install(engine, root_);
        engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
        engine.CreateNode("MonoController")->AddComponent<MonoController>();
        Log::ClearCaptured();  // the game manager's start-up notice
    }
    void TearDown() override {
        ResetSettings();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static void ResetSettings() {
        SettingManager::fxValue = 1;
        SettingManager::bgmValue = 0.5f;
    }

    AudioManager& Audio() { return AudioManager::Instance(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    // Requests an effect and runs frames until its record has arrived; null when nothing came.
    AudioSource* PlayAndWait(const std::string& name, bool isRandom) {
        AudioSource* got = nullptr;
        Audio().PlayFX(name, isRandom, [&](AudioSource* s) { got = s; });
        EXPECT_EQ(got, nullptr) << "an effect never starts within its request";
        for (int i = 0; i < 10 && !got; ++i) engine.RunFrame(kDt);
        return got;
    }
    static int ClipIndex(const AudioSource* s) {
        const std::string& n = s->Clip()->Name();  // "BladeHit1" .. "BladeHit3"
        return n.back() - '1';
    }
    bool Tracked(const AudioSource* s) {
        for (auto& r : Audio().FXList)
            if (r.Get() == s) return true;
        return false;
    }

    GameTestEngine engine;
    fs::path root_;
};

TEST_F(AudioManagerTest, RandomChoiceNeverRepeatsThePreviousPickAndOffAlwaysPlaysTheFirst) {
    std::set<int> seen;
    int previous = -1;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        engine::Random::Seed(seed);
        for (int i = 0; i < 5; ++i) {
            AudioSource* s = PlayAndWait("Three", true);
            ASSERT_NE(s, nullptr);
            int index = ClipIndex(s);
            EXPECT_NE(index, previous) << "seed " << seed << ", play " << i;
            EXPECT_EQ(Audio().lastRandomIndexDict.at("Three"), index);
            seen.insert(index);
            previous = index;
        }
    }
    EXPECT_EQ(seen.size(), 3u);

    // Off: clip 0 every time, and the pick remembered for the name stays as it was.
    const auto before = Audio().lastRandomIndexDict;
    for (int i = 0; i < 3; ++i) {
        AudioSource* s = PlayAndWait("Three", false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ClipIndex(s), 0);
    }
    ASSERT_NE(PlayAndWait("Click", false), nullptr);
    EXPECT_EQ(Audio().lastRandomIndexDict, before);

    // One clip with random choice on is still remembered.
    ASSERT_NE(PlayAndWait("Click", true), nullptr);
    EXPECT_EQ(Audio().lastRandomIndexDict.at("Click"), 0);
}

TEST_F(AudioManagerTest, EffectVolumeIsTheSettingTimesTheRecordAndAChangeSetsLiveOnesToTheSetting) {
    AudioSource* steps = PlayAndWait("Steps", true);
    ASSERT_NE(steps, nullptr);
    EXPECT_FLOAT_EQ(steps->Volume(), 0.6f);
    EXPECT_TRUE(steps->Loop());
    Audio().PlayFX(engine::AudioClips::Load("Audio/Clips/BladeHit1"));
    AudioSource* fromClip = Audio().FXList.back().Get();
    ASSERT_NE(fromClip, steps);
    EXPECT_TRUE(fromClip->IsPlaying());
    EXPECT_FALSE(fromClip->Loop());
    EXPECT_EQ(fromClip->Volume(), 1.0f);  // the setting alone: no record

    Audio().ChangeFXVolume(0.5f);
    EXPECT_EQ(SettingManager::fxValue, 0.5f);
    EXPECT_EQ(steps->Volume(), 0.5f);  // not 0.3: the record's factor is not applied again
    EXPECT_EQ(fromClip->Volume(), 0.5f);

    AudioSource* later = PlayAndWait("Three", true);
    ASSERT_NE(later, nullptr);
    EXPECT_FLOAT_EQ(later->Volume(), 0.25f);
    Audio().PlayFX(engine::AudioClips::Load("Audio/Clips/BladeHit2"));
    EXPECT_EQ(Audio().FXList.back()->Volume(), 0.5f);
}

TEST_F(AudioManagerTest, MusicVolumeFollowsTheRecordAndStopOnlySilencesTheTrack) {
    // Before any music there is no player to change, but the setting is kept.
    Audio().StopBGM();
    Audio().PauseBGM();
    Audio().ChangeBGMVolume(0.6f);
    EXPECT_EQ(SettingManager::bgmValue, 0.6f);
    EXPECT_FALSE(Audio().BGM);
    Audio().ChangeBGMVolume(0.5f);

    Audio().PlayBGM("Track");
    ASSERT_TRUE(Audio().BGM);  // made at the request, in the active scene, not persistent
    AudioSource* player = Audio().BGM.Get();
    EXPECT_EQ(player->GetNode().Name(), "BGM");
    EXPECT_EQ(player->GetNode().GetScene(), engine.Scenes().Active());
    EXPECT_FALSE(player->IsPlaying());
    Frames(3);
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->Loop());
    EXPECT_EQ(player->Clip()->Name(), "FootStep2");
    EXPECT_FLOAT_EQ(player->Volume(), 0.25f);

    Audio().ChangeBGMVolume(0.8f);
    EXPECT_EQ(SettingManager::bgmValue, 0.8f);
    EXPECT_FLOAT_EQ(player->Volume(), 0.4f);

    Audio().StopBGM();
    EXPECT_EQ(player->Volume(), 0.0f);
    Frames(2);
    EXPECT_TRUE(player->IsPlaying());  // the track runs on, silent
    Audio().ChangeBGMVolume(0.8f);
    EXPECT_FLOAT_EQ(player->Volume(), 0.4f);

    // A music record without clips becomes the current one but leaves the track playing.
    Audio().PlayBGM("Silent");
    Frames(3);
    EXPECT_EQ(Audio().BGM.Get(), player);
    EXPECT_TRUE(player->IsPlaying());
    Audio().ChangeBGMVolume(0.8f);
    EXPECT_FLOAT_EQ(player->Volume(), 0.2f);

    Audio().PauseBGM();
    EXPECT_TRUE(player->IsPaused());
}

TEST_F(AudioManagerTest, FinishedEffectsLeaveTheListInTheNextFrameAndLoopsStayUntilStopped) {
    Ref<AudioSource> steps = PlayAndWait("Steps", true);
    // Two clicks side by side, finishing in the same frame: removing one must not skip the other.
    std::vector<Ref<AudioSource>> clicks;
    for (int i = 0; i < 2; ++i)
        Audio().PlayFX("Click", true, [&](AudioSource* s) { clicks.emplace_back(s); });
    Frames(3);
    ASSERT_TRUE(steps);
    ASSERT_EQ(clicks.size(), 2u);
    ASSERT_TRUE(Audio().FXobj);
    EXPECT_EQ(Audio().FXobj->Name(), "FX");
    EXPECT_EQ(Audio().FXobj->GetScene(), engine.Scenes().Active());
    EXPECT_EQ(&clicks[0]->GetNode(), Audio().FXobj.Get());

    int frames = 0;
    while (clicks[0]->IsPlaying() && frames < 100) {
        EXPECT_TRUE(Tracked(clicks[0].Get()) && Tracked(clicks[1].Get()));
        engine.RunFrame(kDt);
        ++frames;
    }
    ASSERT_FALSE(clicks[0]->IsPlaying() || clicks[1]->IsPlaying());
    EXPECT_TRUE(Tracked(clicks[0].Get()) && Tracked(clicks[1].Get()));  // finished at the end of that frame
    engine.RunFrame(kDt);
    EXPECT_FALSE(clicks[0] || clicks[1]);  // destroyed and dropped in the very next frame
    EXPECT_EQ(Audio().FXList.size(), 1u);

    Frames(200);  // much longer than the footstep clip
    ASSERT_TRUE(steps);
    EXPECT_TRUE(Tracked(steps.Get()));

    // Stopping something untracked does nothing; stopping the loop removes and destroys it.
    Audio().PlayBGM("Track");
    Frames(3);
    Audio().StopFX(Audio().BGM.Get());
    Audio().StopFX(nullptr);
    EXPECT_TRUE(Audio().BGM->IsPlaying());
    EXPECT_EQ(Audio().FXList.size(), 1u);
    AudioSource* raw = steps.Get();
    Audio().StopFX(raw);
    EXPECT_FALSE(steps);
    EXPECT_TRUE(Audio().FXList.empty());
}

TEST_F(AudioManagerTest, AStopBeforeTheSourceArrivesFindsNothingAndClearingKeepsTheSourcesPlaying) {
    // The footstep protocol: the state stops what it has stored, which is nothing yet.
    AudioSource* stored = nullptr;
    Audio().PlayFX("Steps", true, [&](AudioSource* s) { stored = s; });
    Audio().StopFX(stored);
    Frames(3);
    ASSERT_NE(stored, nullptr);
    Ref<AudioSource> late = stored;
    Frames(50);
    EXPECT_TRUE(late && late->IsPlaying());

    Audio().ClearFXList();
    EXPECT_TRUE(Audio().FXList.empty());
    Frames(2);
    EXPECT_TRUE(late && late->IsPlaying());  // forgotten, not stopped
    Audio().StopFX(late.Get());              // and no longer the manager's to stop
    EXPECT_TRUE(late && late->IsPlaying());
}

TEST_F(AudioManagerTest, PlayersGoWithTheirSceneAndTheNextRequestMakesNewOnes) {
    engine.Scenes().Register("Next", [](engine::Scene&) { return true; });
    Ref<AudioSource> steps = PlayAndWait("Steps", true);
    Audio().PlayBGM("Track");
    Frames(3);
    ASSERT_TRUE(steps && Audio().BGM && Audio().FXobj);

    // Replaced without the transition's ClearFXList: the list must not hold on to the dead source.
    engine.Scenes().Load("Next");
    EXPECT_FALSE(steps);
    EXPECT_FALSE(Audio().BGM);
    EXPECT_FALSE(Audio().FXobj);
    Frames(1);
    EXPECT_TRUE(Audio().FXList.empty());

    AudioSource* again = PlayAndWait("Steps", true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetNode().GetScene(), engine.Scenes().Get("Next"));
    Audio().PlayBGM("Track");
    Frames(3);
    ASSERT_TRUE(Audio().BGM);
    EXPECT_TRUE(Audio().BGM->IsPlaying());
    EXPECT_EQ(Audio().BGM->GetNode().GetScene(), engine.Scenes().Get("Next"));
}

TEST_F(AudioManagerTest, ANameWithoutRecordOrClipsPlaysNothingAndCallsNothing) {
    for (const char* name : {"NoSuchSound", "Empty"}) {
        SCOPED_TRACE(name);
        int calls = 0;
        Audio().PlayFX(name, true, [&](AudioSource*) { ++calls; });
        Frames(5);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(Audio().FXList.empty());
        ASSERT_TRUE(Audio().FXobj);  // the holder is made at the request
        EXPECT_TRUE(Audio().FXobj->Components().empty());
        EXPECT_EQ(Audio().lastRandomIndexDict.count(name), 0u);
    }
    Audio().PlayBGM("NoSuchTrack");
    Frames(3);
    ASSERT_TRUE(Audio().BGM);
    EXPECT_FALSE(Audio().BGM->IsPlaying());
    EXPECT_EQ(Audio().currentBGMSO, nullptr);
    for (const auto& e : Log::Captured()) EXPECT_LT(e.level, LogLevel::Warning) << e.text;
}

}  // namespace
