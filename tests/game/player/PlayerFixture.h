/*
 * Builds the world in SetUp and the player in MakePlayer, then lets a test alternate between input
 * or direct calls and frames run by Frames, Seconds or Until. What the player does comes back on
 * two paths: sound requests go through the PlayerSounds hooks into sounds, footStepStops and fx,
 * and events go through the listeners into heard. Clips and records are both made from the kClips
 * table, so a length changed there moves the expected times in the suites. MakePlayer has to come
 * before any helper that reads the player, its node or its animation, because those pointers are
 * null until then.
 */
#pragma once
// A small world for the player's tests: a ground box, a player built in code with clips and records
// made here, a camera with its controller, and the frame-hook controller that scene loads need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/ClipLibrary.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/General/PhysicsCheck.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/MonoController.h"
#include "game/Scripts/Manager/MonoManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Player/PlayerWeapon.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "support/GameTestEngine.h"

namespace player_test {

using namespace game;
using SO = std::shared_ptr<AnimationSO>;

// The step of every frame run by the helpers: 0.5 s is 60 frames, and one frame is about 0.0083 s,
// the finest time a test can tell apart.
constexpr float kDt = 1.0f / 120.0f;

// Goes through the JSON loader with an empty track list, so the clip has a length and a loop flag
// but moves nothing. A load error is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value, and the null clip is then passed on.
inline std::shared_ptr<const engine::Clip> MakeClip(const std::string& name, float length, bool loop) {
    std::string error;
    auto clip = engine::LoadClipFromJson(
        engine::Json{{"name", name}, {"length", length}, {"loop", loop}, {"tracks", engine::Json::array()}},
        name + ".json", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Collects what the player raises on the event center.
struct Heard {
    // Values are kept in the order they were raised, so back() is the latest one.
    std::vector<float> health, shaqi;
    std::vector<WeaponState> icons;
    std::vector<CharacterIndex> guardDown;
    int died = 0;
    // The callbacks are stored and not called, which leaves the test to decide when the medicine's
    // cool-down ends.
    std::vector<engine::Callback<void()>> medicine;
};

// Holds everything a test needs as protected members, so test bodies can read and change the
// player's parts directly.
class PlayerWorld : public testing::Test {
protected:
    struct ClipSpec {
        const char* name;
        float length;
        bool loop;
        OverrideAnimTag tag;
    };

    void SetUp() override {
        // Messages captured during an earlier test would otherwise satisfy a Contains check in
        // this one.
        engine::Log::ClearCaptured();
        // The nodes below use the layer numbers, while the ground check looks its layer up by
        // name, so the names must be set before MakePlayer runs.
        engine::Layers::SetName(8, "Player");
        engine::Layers::SetName(9, "Enemy");
        engine::Layers::SetName(10, "Ground");
        engine::Physics::SetGravity({0, -200, 0});
        PlayerSounds::PlayFXHook() = [this](const std::string& name, bool,
                                            PlayerSounds::SourceCallback callBack) {
            // The name is noted at the request, so sounds already lists it while its source is
            // still a frame away.
            sounds.push_back(name);
            MonoManager::Instance().StartRoutine(DeliverFX(this, name, std::move(callBack)));
        };
        PlayerSounds::StopFXHook() = [this](engine::AudioSource* source) {
            // Counted before the checks below, so a stop request with a null or untracked source
            // counts too.
            ++footStepStops;
            auto it = std::find(fx.begin(), fx.end(), engine::Ref<engine::AudioSource>(source));
            if (!source || it == fx.end()) return;
            source->Stop();
            // The entry leaves the list before the source is destroyed, so fx keeps no reference
            // to a source that was stopped here.
            fx.erase(it);
            engine::Object::Destroy(source);
        };
        input = &engine::InputSystem::Get();
        // The HUD (and the faded scene change) come from the real interface templates.
        engine::Resources::Install(engine, SHAQI_TEST_ASSETS);

        engine::Node* hooks = engine.CreateNode("MonoController");
        hooks->AddComponent<MonoController>();

        ground = engine.CreateNode("Ground");
        ground->SetLayer(10);
        // The box is 10 high and centred at -5, so its top lies at y 0, where the feet of a player
        // placed at y 10 rest.
        ground->SetLocalPosition({0, -5, 0});
        ground->AddComponent<engine::BoxShape>()->size = {4000, 10};

        engine::Node* cam = engine.CreateNode("Camera");
        cam->SetLocalPosition({0, 0, -10});
        cam->AddComponent<engine::Camera>();
        camera = cam->AddComponent<CameraController>();

        // Listening starts before the panel and the player exist, so the events of the player's
        // first frame are recorded as well.
        Listen();
        // The HUD is up before the player starts, so the player fills its gauges in its first frame.
        UIManager::Instance().ShowPanel<BasePanel>("PlayerPanel", UILayer::Middle);
        // The panel does not appear at once, so up to four frames are run until it is registered.
        // If it is still absent after that, SetUp goes on without reporting it.
        for (int i = 0; i < 4 && !UIManager::Instance().panelDict.count("PlayerPanel"); ++i)
            engine.RunFrame(1.0f / 120.0f);
    }

    // The player at x, standing on the ground; `configure` runs before its components start.
    Player* MakePlayer(float x = 0, const std::function<void(Player&)>& configure = {}) {
        // Components added up to EndConstruction do not start yet, so the weapon sets, speeds and
        // material assigned below are in place when the player first reads them.
        engine.BeginConstruction();
        node = engine.CreateNode("Player");
        node->SetLayer(8);
        node->SetTag("Player");
        node->SetLocalPosition({x, 10, 0});
        auto* anim = node->AddComponent<engine::AnimationPlayer>();
        for (const ClipSpec& c : kClips) anim->AddClip(MakeClip(c.name, c.length, c.loop));
        anim->defaultState = "Idle";
        animation = node->AddComponent<PlayerAnimation>();
        body = node->AddComponent<engine::Body>();
        auto* capsule = node->AddComponent<engine::CapsuleShape>();
        capsule->radius = 4;
        capsule->height = 20;
        auto* check = node->AddComponent<PhysicsCheck>();
        // From the node's centre at y 10 this reaches y 0, the underside of the 20 high capsule
        // and the top of the ground. With a radius of 1 the check touches the ground while the
        // player stands.
        check->offset = {0, -10, 0};
        check->radius = 1;
        check->targetLayers = engine::Layers::Mask({"Ground"});
        engine::Node* bone = node->CreateChild("Torso");
        sprite = bone->AddComponent<engine::Sprite>();
        node->AddComponent<AlphaController>();
        weapon = node->AddComponent<PlayerWeapon>();
        weapon->stand_SO = MakeSet(WeaponState::Stand, "");
        weapon->weapon_1_SO = MakeSet(WeaponState::Weapon1, "W1");
        weapon->weapon_2_SO = MakeSet(WeaponState::Weapon2, "W2");
        player = node->AddComponent<Player>();
        player->moveSpeed = 50;
        player->runSpeed = 120;
        player->acceleration = 600;
        player->decceleration = 900;
        player->normalGravityScale = 1;
        player->blurMaterial = engine::Materials::Register("PlayerBlur", "Sprites/Lit");
        // Runs after the defaults above, so a test can override any of them.
        if (configure) configure(*player);
        engine.EndConstruction();
        return player;
    }

    // A weapon set whose records play the clips above; `prefix` tells the sets' records apart.
    std::shared_ptr<WeaponSO> MakeSet(WeaponState state, const std::string& prefix) {
        auto set = std::make_shared<WeaponSO>();
        set->weaponState = state;
        // Makes a new record on each call, even for a clip another set also uses, so comparing
        // pointers shows which set a record belongs to. The key joins prefix and clip: "Idle" for
        // the stand set, "W1Idle" for the first weapon.
        auto rec = [&](const char* clip) {
            auto so = Record(clip);
            records[prefix + clip] = so;
            return so;
        };
        set->idle_SO = rec("Idle");
        set->move_front_SO = rec("Walk");
        set->move_back_SO = rec("WalkBack");
        set->run_SO = rec("Run");
        set->run_end_SO = rec("RunEnd");
        set->run_turn_SO = rec("RunTurn");
        set->front_dodge_SO = rec("DodgeFront");
        set->back_dodge_SO = rec("DodgeBack");
        set->jump_SO = rec("Jump");
        set->fall_SO = rec("Fall");
        set->land_SO = rec("Land");
        set->hurt_back_SOList = {rec("HurtBack")};
        set->hurt_front_SO = rec("HurtFront");
        set->medicine_SO = rec("Medicine");
        set->unequip_SO = rec("Unequip");
        set->equip_SO = rec("Equip");
        // The stand set has no parry record of its own; the field keeps its default there.
        if (state != WeaponState::Stand) set->parry_duration_SO = rec("Parry");
        return set;
    }

    SO Record(const std::string& clip) {
        auto so = std::make_shared<AnimationSO>();
        so->clipName = clip;
        // A name that is not in the table yields a record without a clip or tag from it, and
        // nothing is reported.
        for (const ClipSpec& c : kClips)
            if (clip == c.name) {
                so->animationClip = MakeClip(c.name, c.length, c.loop);
                so->overrideAnimTag = c.tag;
            }
        // A search limited to position 0 tests for a prefix, so HurtBack and HurtFront both get a
        // trigger. Its middle value of 1 is a placeholder that a hit replaces: a repel of 80 makes
        // it -80 or 80.
        if (clip.rfind("Hurt", 0) == 0) so->shiftTriggerList.push_back(ShiftTrigger(0.05f, 1, 5));
        return so;
    }

    // Like the audio service: the source exists only a frame after the request (the record loads
    // first), then the callback gets it; "FootStep" loops, and a stop takes a tracked source away.
    static engine::Routine DeliverFX(PlayerWorld* world, std::string name,
                                     PlayerSounds::SourceCallback callBack) {
        // The name and callback are taken by value because the routine resumes after the hook that
        // started it has returned.
        co_await engine::NextFrame{};
        // One node holds the sources of all sounds and is created with the first of them.
        if (!world->fxHolder) world->fxHolder = world->engine.CreateNode("FX");
        auto* source = world->fxHolder->AddComponent<engine::AudioSource>();
        // All samples are zero, so the clip is silent.
        source->SetClip(std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<int16_t>(800)));
        source->SetLoop(name == "FootStep");
        source->Play();
        // Tracked before the callback runs, so a callback that asks for a stop right away finds
        // its source in the list.
        world->fx.emplace_back(source);
        if (callBack) callBack(source);
    }
    // Looping sources still playing: footsteps nobody stopped.
    int LoopsPlaying() const {
        int n = 0;
        // The test on s comes first because an entry may refer to a source that has since been
        // destroyed.
        for (auto& s : fx)
            if (s && s->Loop() && s->IsPlaying()) ++n;
        return n;
    }

    void Listen() {
        EventCenter& ev = EventCenter::Instance();
        ev.AddEventListener(Events::PlayerHealthUpdate, engine::Callback<void(float)>::Lambda(
                                                            [this](float v) { heard.health.push_back(v); }));
        ev.AddEventListener(Events::PlayerShaQiUpdate, engine::Callback<void(float)>::Lambda(
                                                           [this](float v) { heard.shaqi.push_back(v); }));
        ev.AddEventListener(
            Events::WeaponIconUpdate,
            engine::Callback<void(WeaponState)>::Lambda([this](WeaponState s) { heard.icons.push_back(s); }));
        ev.AddEventListener(Events::ParryStop,
                            engine::Callback<void(CharacterIndex)>::Lambda(
                                [this](CharacterIndex i) { heard.guardDown.push_back(i); }));
        ev.AddEventListener(Events::PlayerDeath, engine::Callback<void()>::Lambda([this] { ++heard.died; }));
        ev.AddEventListener(Events::UseMedicine,
                            engine::Callback<void(engine::Callback<void()>)>::Lambda(
                                [this](engine::Callback<void()> cb) { heard.medicine.push_back(cb); }));
    }

    // Runs whole frames of kDt; the world stands still between calls, so checks made in between
    // see a fixed state.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    // Rounds to the nearest frame, so a quotient just under 36 still gives 36 frames and 0.29 s
    // becomes 35.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kDt))); }
    // Runs frames until `done` holds (at most `limit` seconds); the seconds it took.
    template <class F>
    float Until(F done, float limit = 5) {
        // The condition is tested before the first frame, so the result is 0 if it already holds.
        // Reaching the limit is no failure in itself: the caller has to check the time or the
        // state afterwards.
        int frames = 0;
        while (!done() && frames * kDt < limit) {
            engine.RunFrame(kDt);
            ++frames;
        }
        return frames * kDt;
    }
    // The key stays as set until the next call, so a held direction has to be released by the
    // test.
    void Key(const char* key, bool down) { input->Keyboard().SetKey(key, down); }
    void Press(const char* key) {
        // The key is down for exactly one frame; its release is only seen by the next frame that
        // runs.
        Key(key, true);
        Frames(1);
        Key(key, false);
    }
    float ScaleX() const { return node->LocalScale().x; }
    PlayerState State() const { return player->currentPlayerState; }
    std::string Clip() const {
        // An empty name stands for no record, so the check fails with a readable value instead of
        // reading through null.
        return animation->currentAnimationSO ? animation->currentAnimationSO->clipName : "";
    }

    // An enemy the player can take as target (no fighter code: the player is told directly).
    engine::Node* Enemy(float x) {
        engine::Node* e = engine.CreateNode("Enemy");
        e->SetTag("Enemy");
        e->SetLocalPosition({x, 10, 0});
        return e;
    }

    // What the sound hooks record outlives the engine: its teardown may still stop sources.
    std::vector<std::string> sounds;
    int footStepStops = 0;
    std::vector<engine::Ref<engine::AudioSource>> fx;  // what the stand-in service tracks
    // Members are destroyed in reverse order, so the engine goes before the sound records declared
    // above it.
    GameTestEngine engine;
    engine::InputSystem* input = nullptr;
    engine::Node* ground = nullptr;
    CameraController* camera = nullptr;
    engine::Node* node = nullptr;
    // This is game::Player. The fixture of the same name is declared only after this class and
    // hides it there, which is why test bodies write game::Player.
    Player* player = nullptr;
    PlayerAnimation* animation = nullptr;
    PlayerWeapon* weapon = nullptr;
    engine::Body* body = nullptr;
    engine::Sprite* sprite = nullptr;
    std::map<std::string, SO> records;
    engine::Ref<engine::Node> fxHolder;
    Heard heard;

    // The suites' times derive from these lengths: Land at 0.3 s gives a landing of about 0.294 s
    // at 98%, and DodgeFront at 0.5 s ends at 0.485 s at 97%.
    static inline const std::vector<ClipSpec> kClips{
        {"Idle", 1, true, OverrideAnimTag::Idle},
        {"Walk", 1, true, OverrideAnimTag::FrontWalk},
        {"WalkBack", 1, true, OverrideAnimTag::BackWalk},
        {"Run", 0.8f, true, OverrideAnimTag::Run},
        {"RunEnd", 0.6f, false, OverrideAnimTag::RunEnd},
        {"RunTurn", 0.4f, false, OverrideAnimTag::RunTurn},
        {"DodgeFront", 0.5f, false, OverrideAnimTag::FrontDodge},
        {"DodgeBack", 0.5f, false, OverrideAnimTag::BackDodge},
        {"Jump", 0.5f, false, OverrideAnimTag::Jump},
        {"Fall", 0.5f, false, OverrideAnimTag::Fall},
        {"Land", 0.3f, false, OverrideAnimTag::Land},
        {"HurtBack", 0.5f, false, OverrideAnimTag::HurtBackDown},
        {"HurtFront", 0.5f, false, OverrideAnimTag::HurtFront},
        {"Medicine", 1, false, OverrideAnimTag::Medicine},
        {"Unequip", 0.4f, false, OverrideAnimTag::Unequip},
        {"Equip", 0.4f, false, OverrideAnimTag::Equip},
        {"Parry", 0.4f, false, OverrideAnimTag::ParryDuration},
    };
};

// The player suites' fixture.
class Player : public PlayerWorld {
protected:
    // Arguments left out are 0, so a test names only the parts of the hit it depends on.
    AtkInfo Hit(int hitedDir, int damage = 0, int impulse = 0, int repel = 0) {
        AtkInfo a;
        a.hitedDir = hitedDir;
        a.damage = damage;
        a.impulse = impulse;
        a.repel = repel;
        return a;
    }
};

}  // namespace player_test
