/*
 * Checks that the sounds, pushes, windows and marks of an animation record fire once, at the right
 * clip time, and are armed again only when they should be. Most tests make a record, pass it to
 * ChangeAnimation, set the snapshot by hand with Show and then call RunTimedEntries, which
 * compares the snapshot with the record. That order matters, because nothing fires while the
 * snapshot names another clip. Two tests let real engine frames fill the snapshot instead, and the
 * last one loads records from JSON files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "support/GameTestEngine.h"

using namespace game;

namespace {

// One clip is shared by every caller. 441 samples at 44100 per second make 10 ms of silence, which
// is enough since the tests only count requests to play it.
engine::AudioClipPtr Swing() {
    static auto clip = std::make_shared<engine::AudioClip>("Swing", 44100, 1, std::vector<short>(441));
    return clip;
}

// Goes through the real JSON loader with an empty track list, so only name, length and loop
// matter. A refusal fails the test with the loader's message and still returns the null clip.
std::shared_ptr<const engine::Clip> MakeClip(const std::string& name, float length, bool loop) {
    std::string error;
    auto clip = engine::LoadClipFromJson(
        engine::Json{{"name", name}, {"length", length}, {"loop", loop}, {"tracks", engine::Json::array()}},
        name + ".json", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

struct Fighter {
    std::vector<std::string> played;  // outlives the engine, whose sound hook writes it
    GameTestEngine engine;
    engine::Node* node = nullptr;
    PlayerAnimation* am = nullptr;
    engine::Body* body = nullptr;

    Fighter() {
        node = engine.CreateNode("Fighter");
        body = node->AddComponent<engine::Body>();
        // Without gravity, the velocity the tests read comes from the pushes alone.
        body->useGravity = false;
        auto* player = node->AddComponent<engine::AnimationPlayer>();
        player->AddClip(MakeClip("Idle", 1, true));
        player->AddClip(MakeClip("Slash", 0.6f, false));
        am = node->AddComponent<PlayerAnimation>();
        // The hook is reached through the class and not through this object, so each new Fighter
        // points it at its own list. The lambda keeps this, so a Fighter must stay where it was
        // built.
        AnimationManagement::PlaySound() = [this](const engine::AudioClipPtr& c) {
            played.push_back(c ? c->Name() : "?");
        };
    }

    // Every call makes a new record, so a test that needs the same record twice must keep the
    // pointer. The clip put in it is a fresh one of 1 s; the player's own clip is only looked up
    // to see that the name exists, and an unknown name leaves the record without a clip.
    std::shared_ptr<AnimationSO> Record(const std::string& clip) {
        auto so = std::make_shared<AnimationSO>();
        so->animationClip =
            node->Find<engine::AnimationPlayer>()->GetClip(clip) ? MakeClip(clip, 1, false) : nullptr;
        so->clipName = clip;
        return so;
    }
    // Shows `clip` at `seconds` in the snapshot, as the engine would after a frame.
    void Show(const std::string& clip, float seconds, float length = 0.6f) {
        am->stateInfo.name = clip;
        am->stateInfo.length = length;
        // Time as a share of the length: 0.3 s of a 0.6 s clip gives 0.5. Values above 1 stand for
        // later loops.
        am->stateInfo.normalizedTime = seconds / length;
    }
};

}  // namespace

TEST(AnimationManagement, ChangingToTheCurrentRecordNeitherRestartsNorRearms) {
    Fighter f;
    auto slash = f.Record("Slash");
    slash->shiftTriggerList.push_back(ShiftTrigger(0.1f, 8, 2));
    f.am->ChangeAnimation(slash, 0);
    f.Show("Slash", 0.2f);
    // 0.2 s is past the push's start at 0.1 s, so it fires now and is remembered in
    // triggeredShifts. That memory must survive a change to the same record and be emptied by a
    // change to another.
    EXPECT_TRUE(f.am->RunTimedEntries({.pushes = true}, f.body, 1));
    EXPECT_EQ(f.am->triggeredShifts.size(), 1u);
    f.am->ChangeAnimation(slash, 0);
    EXPECT_EQ(f.am->triggeredShifts.size(), 1u);
    f.am->ChangeAnimation(f.Record("Idle"), 0);
    EXPECT_TRUE(f.am->triggeredShifts.empty());
}

TEST(AnimationManagement, EveryTimedEntryFiresOnceInTheFirstFrameThatReachesIt) {
    Fighter f;
    auto slash = f.Record("Slash");
    slash->audioInfoList.push_back({Swing(), 0.3f});
    // Opens at 0.3 s and closes at 0.3 + 0.1 = 0.4 s. Listeners get true at the first edge and
    // false at the second.
    slash->durationWindows.push_back({"Hit", 0.3f, 0.1f});
    slash->triggerWindows.push_back({"Mark", 0.3f});
    f.am->ChangeAnimation(slash, 0);
    std::vector<bool> hits;
    int marks = 0;
    EventCenter::Instance().AddEventListener(
        Events::AnimationWindow("Hit"),
        engine::Callback<void(bool)>::Lambda([&](bool v) { hits.push_back(v); }));
    EventCenter::Instance().AddEventListener(Events::AnimationMark("Mark"),
                                             engine::Callback<void()>::Lambda([&] { ++marks; }));
    AnimationManagement::PassParts all{true, true, true, true};

    f.Show("Slash", 0.285f);
    f.am->RunTimedEntries(all, f.body, 1);
    EXPECT_TRUE(hits.empty());
    f.Show("Slash", 0.315f);  // stepped over the edge: raised late, once
    f.am->RunTimedEntries(all, f.body, 1);
    EXPECT_EQ(hits, (std::vector<bool>{true}));
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(f.played.size(), 1u);
    f.Show("Slash", 0.32f);
    f.am->RunTimedEntries(all, f.body, 1);
    EXPECT_EQ(hits.size(), 1u);
    f.Show("Slash", 0.55f);  // one long frame past the end
    f.am->RunTimedEntries(all, f.body, 1);
    EXPECT_EQ(hits, (std::vector<bool>{true, false}));
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(f.played.size(), 1u);

    // The detour through Idle is needed, since changing straight to the record already playing
    // would arm nothing.
    f.am->ChangeAnimation(f.Record("Idle"));
    f.am->ChangeAnimation(slash);  // re-armed by the change of record
    f.Show("Slash", 0.295f);
    f.am->RunTimedEntries(all, f.body, 1);
    f.Show("Slash", 0.305f);
    f.am->RunTimedEntries(all, f.body, 1);
    EXPECT_EQ(hits, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(marks, 2);
    // Time falling from 0.305 to 0.1 arms the entries again. The window that was open gets no
    // closing false for this; the jump to 0.5 then passes both 0.3 and 0.4, so one call raises
    // true and false in that order.
    f.Show("Slash", 0.1f);  // the clip began again
    f.am->RunTimedEntries(all, f.body, 1);
    f.Show("Slash", 0.5f);
    f.am->RunTimedEntries(all, f.body, 1);
    EXPECT_EQ(hits, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(marks, 3);
}

TEST(AnimationManagement, WindowsAndMarksFireOnceAtEveryFrameRateAndTimeScale) {
    struct Case {
        float dt, timeScale;
    };
    for (const Case& c :
         {Case{1 / 30.0f, 1}, Case{1 / 120.0f, 1}, Case{1 / 240.0f, 1}, Case{1 / 120.0f, 0.25f}}) {
        Fighter f;
        f.engine.SetTimeScale(c.timeScale);
        auto slash = f.Record("Slash");
        // The window lasts 10 ms, less than one 33 ms frame at 30 frames per second, so both edges
        // can fall between two frames and must still be raised. At quarter speed a frame of 1/120
        // s moves the clip only about 2 ms.
        slash->durationWindows.push_back({"Hit", 0.3f, 0.01f});
        slash->triggerWindows.push_back({"Mark", 0.2f});
        std::vector<bool> hits;
        int marks = 0;
        EventCenter::Instance().AddEventListener(
            Events::AnimationWindow("Hit"),
            engine::Callback<void(bool)>::Lambda([&](bool v) { hits.push_back(v); }));
        EventCenter::Instance().AddEventListener(Events::AnimationMark("Mark"),
                                                 engine::Callback<void()>::Lambda([&] { ++marks; }));
        f.am->ChangeAnimation(slash, 0);
        // Enough frames for about one second of scaled time: some 30, 120 and 240 at full speed
        // and 480 at quarter speed. That runs well past the end of the 0.6 s clip, so a second
        // firing would show.
        const int frames = static_cast<int>(1.0f / (c.dt * c.timeScale));
        for (int i = 0; i < frames; ++i) {
            f.engine.RunFrame(c.dt);
            f.am->RunTimedEntries({.windows = true, .marks = true}, f.body, 1);
        }
        EXPECT_EQ(hits, (std::vector<bool>{true, false})) << c.dt << " x" << c.timeScale;
        EXPECT_EQ(marks, 1) << c.dt << " x" << c.timeScale;
    }
}

TEST(AnimationManagement, PushesFollowTheFacingAndWaitForTheClip) {
    Fighter f;
    auto slash = f.Record("Slash");
    slash->shiftTriggerList.push_back(ShiftTrigger(0.0f, 8, 3));
    slash->triggerWindows.push_back({"Mark", 0.0f});
    int marks = 0;
    EventCenter::Instance().AddEventListener(Events::AnimationMark("Mark"),
                                             engine::Callback<void()>::Lambda([&] { ++marks; }));
    f.am->ChangeAnimation(slash, 0);
    f.Show("Idle", 0.0f);  // the frame of the change: the snapshot still shows the old clip
    // Both entries start at 0, so Idle's time of 0 would set them off if the clip's name were not
    // compared first.
    EXPECT_FALSE(f.am->RunTimedEntries({.pushes = true, .marks = true}, f.body, -1));
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(f.body->Velocity().x, 0);
    f.Show("Slash", 0.05f);
    // The push was held back and not lost: its start at 0 is still due at 0.05 s. The last
    // argument is the facing, which turns the force of 8 into -8.
    EXPECT_TRUE(f.am->RunTimedEntries({.pushes = true}, f.body, -1));
    EXPECT_FLOAT_EQ(f.body->Velocity().x, -8);  // facing left, mass 1
    EXPECT_FLOAT_EQ(f.body->drag, 3);
}

TEST(AnimationManagement, LoopingClipsFireTheirEntriesOnTheFirstLoopOnly) {
    Fighter f;
    auto idle = f.Record("Idle");
    idle->audioInfoList.push_back({Swing(), 0.2f});
    f.am->ChangeAnimation(idle);
    // In a 1 s clip, 1.3 and 2.25 are 0.3 and 0.25 into the second and third loops, past the
    // sound's 0.2 again. The shown time keeps growing, so unlike a restart this arms nothing.
    for (float t : {0.1f, 0.3f, 1.3f, 2.25f}) {
        f.Show("Idle", t, 1.0f);
        f.am->RunTimedEntries({.sounds = true}, f.body, 1);
    }
    EXPECT_EQ(f.played.size(), 1u);
}

TEST(AnimationManagement, ARecordWithoutAClipWarnsAndTheSnapshotFollowsTheEngine) {
    Fighter f;
    // Emptied first, so that the warning found below must come from this change.
    engine::Log::ClearCaptured();
    auto none = std::make_shared<AnimationSO>();
    f.am->ChangeAnimation(none);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "无法找到该动画"));
    f.am->ChangeAnimation(f.Record("Slash"), 0);
    f.engine.RunFrame(1.0f / 120.0f);
    f.engine.RunFrame(1.0f / 120.0f);
    EXPECT_EQ(f.am->GetCurrentAnimation().name, "Slash");
    EXPECT_TRUE(f.am->IsCurrentClip());
    f.am->StopAnimation();
    // The time reached before the stop must still stand after another frame.
    float before = f.am->stateInfo.normalizedTime;
    f.engine.RunFrame(1.0f / 120.0f);
    EXPECT_FLOAT_EQ(f.am->GetCurrentAnimation().normalizedTime, before);
}

TEST(AnimationManagement, RecordsLoadFromDataWithTheirEntries) {
    namespace fs = std::filesystem;
    // The process id keeps runs that go on side by side out of each other's folder.
    fs::path root = fs::path(testing::TempDir()) / ("shaqi_records_" + std::to_string(::getpid()));
    fs::create_directories(root / "Clips");
    fs::create_directories(root / "Moves");
    // The unnamed stream closes at the end of its statement, so the file is complete before
    // anything loads it.
    std::ofstream(root / "Clips/Slash.json") << R"({"name": "Slash", "length": 0.6, "tracks": []})";
    std::ofstream(root / "Moves/Slash.json") << R"({"record": "AnimationSO", "fields": {
        "animationClip": "Clips/Slash", "animationType": "Attack", "atkType": "Heavy", "overrideAnimTag": "Idle",
        "nextComboTime": 0.4, "shiftTriggerList": [{"shiftStartTime": 0.1, "shiftForce": 30, "shiftDrag": 5}],
        "durationWindows": [{"eventName": "WeaponHit", "startTime": 0.2, "duration": 0.1}]}})";
    std::ofstream(root / "Moves/Sword.json") << R"({"record": "WeaponSO", "fields": {
        "weaponState": "Weapon1", "weaponComboList": [{"comboName": "01", "comboList": ["Moves/Slash"]}]}})";
    // The letter in the combo name is the mistake here, and it must cost the whole record.
    std::ofstream(root / "Moves/Bad.json") << R"({"record": "WeaponSO", "fields": {
        "weaponComboList": [{"comboName": "0x", "comboList": []}]}})";
    GameTestEngine e;
    engine::ClipLibrary::SetRoot(root.string());
    engine::Resources::Install(e, root.string());
    auto sword = engine::Resources::Get().LoadRecord<WeaponSO>("Moves/Sword");
    ASSERT_TRUE(sword);
    ASSERT_EQ(sword->weaponComboList.size(), 1u);
    auto slash = sword->weaponComboList[0].comboList.at(0);
    // Compares pointers: the combo and a direct load must give the very same object, not an equal
    // copy.
    EXPECT_EQ(slash, engine::Resources::Get().LoadRecord<AnimationSO>("Moves/Slash"));  // shared
    // The file sets no clipName, so loading has to fill it in.
    EXPECT_EQ(slash->clipName, "Slash");
    EXPECT_EQ(slash->atkType, AttackType::Heavy);
    EXPECT_EQ(slash->shiftTriggerList.at(0), ShiftTrigger(0.1f, 30, 5));
    EXPECT_EQ(slash->durationWindows.at(0).eventName, "WeaponHit");
    engine::Log::ClearCaptured();
    EXPECT_FALSE(engine::Resources::Get().LoadRecord<WeaponSO>("Moves/Bad"));
    bool named = false;
    // Other lines may be logged too, so it is enough that one of them quotes the bad name.
    for (auto& entry : engine::Log::Captured()) named |= entry.text.find("0x") != std::string::npos;
    EXPECT_TRUE(named);
    fs::remove_all(root);
}
