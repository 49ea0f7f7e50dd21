/*
 * Builds and steers the world that the minion tests run in. MakeMinion assembles the nodes and
 * components inside one construction block, then runs a frame so that the minion has started when
 * the test gets it. Its animations come from MakeWeapon, which uses Rec and Atk to file every clip
 * both for the animation player and under its name for the tests. MakeSpawner and MakeTeach belong
 * before MakeMinion when the minion has to start under their settings. Blow, Foe and Attack then
 * supply the hits, the target and the attack state, and the listeners added in SetUp write what
 * they hear into mheard.
 */
#pragma once
// A minion built in code for the minion's tests: a template root with the body, its animation player
// and short clips, its weapon data (combos 0 to 3), two warning lights and world-space bars; a
// plain node it can take as its target; and what it raises on the event center.
#include "game/player/PlayerFixture.h"

#include <set>

#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"
#include "engine/render/Light2D.h"
#include "game/Scripts/Effect/WarningLight.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/Parry.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Minion/MinionStates.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/UI/HealthBar/Minion_1_Data/Minion_1_Canvas.h"
#include "game/Scripts/UI/HealthBar/Minion_1_Data/Minion_1_FillBar.h"

namespace minion_test {

using namespace game;
using player_test::kDt;
using player_test::MakeClip;
using SO = std::shared_ptr<AnimationSO>;

// Entries stand in the order the events were raised, so a test can compare a whole vector.
// googletest makes a new fixture object for each test, so nothing carries over from one to the
// next.
struct MinionHeard {
    std::vector<float> breakYaw;
    int breaks = 0;
    std::vector<int> levels;
    std::vector<CharacterIndex> guardUp, guardDown;
};

class MinionWorld : public player_test::PlayerWorld {
protected:
    void SetUp() override {
        // The base sets up its world first; the listeners follow before any minion exists, so
        // events raised while one starts are caught as well.
        PlayerWorld::SetUp();
        EventCenter& ev = EventCenter::Instance();
        ev.AddEventListener(Events::ShaQiBreakImpulse, engine::Callback<void(float)>::Lambda([this](float v) {
                                mheard.breakYaw.push_back(v);
                            }));
        ev.AddEventListener(Events::EnemyShaQiBreak,
                            engine::Callback<void()>::Lambda([this] { ++mheard.breaks; }));
        ev.AddEventListener(Events::EndlessLevelUpdate, engine::Callback<void(int)>::Lambda(
                                                            [this](int l) { mheard.levels.push_back(l); }));
        ev.AddEventListener(Events::ParryStart,
                            engine::Callback<void(CharacterIndex)>::Lambda(
                                [this](CharacterIndex i) { mheard.guardUp.push_back(i); }));
    }

    // The weapon and rec share the same object, so a test that looks up rec by name sees what a
    // hit has written into the animation. Building a second minion makes new objects, and rec then
    // holds the newest.
    SO Rec(const std::string& clip, float length, bool loop, OverrideAnimTag tag = OverrideAnimTag::Idle) {
        auto so = std::make_shared<AnimationSO>();
        so->clipName = clip;
        so->animationClip = MakeClip(clip, length, loop);
        so->overrideAnimTag = tag;
        clips.push_back(so->animationClip);
        rec[clip] = so;
        return so;
    }
    // Attack clips do not loop. The end flag marks the last step of a combo; without it the step
    // counts as one that may lead on.
    SO Atk(const std::string& clip, AttackType type, bool end, float length = 0.6f, float nextCombo = 0.3f) {
        SO so = Rec(clip, length, false);
        so->animationType = AnimationType::Attack;
        so->atkType = type;
        so->isEndAtk = end;
        so->nextComboTime = nextCombo;
        return so;
    }

    // Combos: 0 light then light end; 1 heavy end; 2 red end; 3 blue end; 4 two lights, neither an end.
    std::shared_ptr<WeaponSO> MakeWeapon() {
        auto w = std::make_shared<WeaponSO>();
        w->idle_SO = Rec("MIdle", 1, true);
        w->move_front_SO = Rec("MWalk", 1, true, OverrideAnimTag::FrontWalk);
        w->move_back_SO = Rec("MWalkBack", 1, true, OverrideAnimTag::BackWalk);
        // The order matters: a first knock-back plays entry 0, MHurtDown, and a second hit during
        // it moves on to MHurtTop.
        w->hurt_back_SOList = {Rec("MHurtDown", 0.5f, false, OverrideAnimTag::HurtBackDown),
                               Rec("MHurtTop", 0.5f, false, OverrideAnimTag::HurtBackTop)};
        w->hurt_front_SO = Rec("MHurtFront", 0.5f, false, OverrideAnimTag::HurtFront);
        // Each knock-back clip needs a trigger for the hit to write its force into; the tests read
        // it back as shiftTriggerList[0].
        for (auto& so : w->hurt_back_SOList) so->shiftTriggerList.push_back(ShiftTrigger(0.05f, -1, 5));
        w->hurt_front_SO->shiftTriggerList.push_back(ShiftTrigger(0.05f, 1, 5));
        w->die_SO = Rec("MDie", 1, false, OverrideAnimTag::Die);
        // One answer for each parry direction, found at the direction less 1: direction 4 plays
        // MAnswer3.
        for (int i = 0; i < 5; ++i)
            w->parry_success_SOList.push_back(
                Rec("MAnswer" + std::to_string(i), 0.4f, false, OverrideAnimTag::ParrySuccess));
        w->weaponComboList = {
            {"0", {Atk("MLight1", AttackType::Light, false), Atk("MLight2", AttackType::Light, true)}},
            {"1", {Atk("MHeavy", AttackType::Heavy, true)}},
            {"2", {Atk("MRed", AttackType::Red, true)}},
            {"3", {Atk("MBlue", AttackType::Blue, true)}},
            {"4", {Atk("MOpen1", AttackType::Light, false), Atk("MOpen2", AttackType::Light, false)}}};
        return w;
    }

    // The minion at x (facing left), started by a frame.
    Minion* MakeMinion(float x = 40, const std::function<void(Minion&)>& configure = {}) {
        // Everything up to EndConstruction is wired before the minion starts, so its fields and
        // sibling components are in place by then.
        engine.BeginConstruction();
        root = engine.CreateNode("MinionRoot");
        mnode = root->CreateChild("Minion");
        mnode->SetTag("Enemy");
        mnode->SetLayer(9);
        mnode->SetLocalPosition({x, 10, 0});
        // The negative x scale makes the minion face left, which the tests on turning and
        // knock-back rely on.
        mnode->SetLocalScale({-1, 1, 1});
        // Has to come before the loop that adds clips, since Rec fills that list as the weapon is
        // made.
        weaponData = MakeWeapon();
        auto* anim = mnode->AddComponent<engine::AnimationPlayer>();
        for (auto& c : clips) anim->AddClip(c);
        anim->defaultState = "MIdle";
        manim = mnode->AddComponent<MinionAnimation>();
        mbody = mnode->AddComponent<engine::Body>();
        mshape = mnode->AddComponent<engine::BoxShape>();
        mshape->size = {8, 20};
        auto* check = mnode->AddComponent<PhysicsCheck>();
        // Half the box's height of 20, which puts the ground check at the feet.
        check->offset = {0, -10, 0};
        check->radius = 1;
        check->targetLayers = engine::Layers::Mask({"Ground"});
        mnode->CreateChild("Torso")->AddComponent<engine::Sprite>();
        mnode->AddComponent<AlphaController>();
        mnode->AddComponent<MinionWeapon>()->minionWeaponSO = weaponData;
        minion = mnode->AddComponent<Minion>();
        minion->currentCharacterIndex = CharacterIndex::B;
        minion->walkSpeed = 20;
        // Without gravity the minion stays at its height of 10 though nothing here puts ground
        // under it.
        minion->gravityScale = 0;
        for (const char* name : {"RedLight", "BlueLight"}) {
            engine::Node* l = mnode->CreateChild(name);
            // The light starts with zero alpha on an inactive node, so nothing shows until a
            // warning turns it on.
            l->AddComponent<engine::Light2D>()->color = {1, 0.2f, 0.2f, 0};
            l->SetActive(false);
            (std::string(name) == "RedLight" ? red : blue) = l->AddComponent<WarningLight>();
        }
        minion->redWarningLight = red;
        minion->blueWarningLight = blue;
        engine::Node* bars = root->CreateChild("Bars");
        healthBar = bars->CreateChild("Health")->AddComponent<Minion_1_HealthFillBar>();
        shaqiBar = bars->CreateChild("ShaQi")->AddComponent<Minion_1_ShaqiFillBar>();
        // Runs after the defaults above, so it can replace them, and before the first frame, so
        // the minion starts with the new values.
        if (configure) configure(*minion);
        engine.EndConstruction();
        Frames(1);
        return minion;
    }

    // A node the minion can face and measure.
    engine::Node* Foe(float x) {
        // At the same height as the minion, so the distance is the difference in x: Foe(30) is 10
        // away from a minion at 40.
        foe = engine.CreateNode("Foe");
        foe->SetLocalPosition({x, 10, 0});
        return foe;
    }

    // The default impulse of 0 leaves ShaQi alone, so a test can look at damage by itself. Repel
    // is always 10 unless the test changes it afterwards.
    AtkInfo Blow(int damage, int impulse = 0, AttackType type = AttackType::Light, int hitedDir = 1) {
        AtkInfo a;
        a.attackType = type;
        a.damage = damage;
        a.impulse = impulse;
        a.repel = 10;
        a.hitedDir = hitedDir;
        return a;
    }

    // Puts the minion in the attack state with only combo `combo` to choose from, and waits until
    // its clip shows.
    void Attack(int combo) {
        // Keeps the full list before the next line cuts it to one entry. Without the copy, a
        // second call with a combo above 0 would find nothing at that index and at() would throw.
        if (allCombos.empty()) allCombos = weaponData->weaponComboList;
        weaponData->weaponComboList = {allCombos.at(static_cast<size_t>(combo))};
        minion->SwitchMinionState(MinionState::AttackState);
        // The state changes at once, but the animation player may take a while to show the clip.
        Until([&] { return manim->IsCurrentClip(); }, 1);
    }

    TeachStageManager* MakeTeach(TeachStage stage) {
        engine.BeginConstruction();
        auto* t = engine.CreateNode("Teach")->AddComponent<TeachStageManager>();
        engine.EndConstruction();
        // The manager writes the first lesson's rules as it starts; the tests set their own after.
        for (int i = 0; i < 4 && !t->Started(); ++i) Frames(1);
        t->currentTeachStage = stage;
        return t;
    }

    EnemySpawnManager* MakeSpawner(int level) {
        engine.BeginConstruction();
        auto* s = engine.CreateNode("Spawner")->AddComponent<EnemySpawnManager>();
        engine.EndConstruction();
        // No frame runs here, so the level is already set when MakeMinion runs the first one.
        s->level = level;
        return s;
    }

    static bool Logged(const std::string& text) {
        // Matches a whole message, not a part of one.
        for (auto& e : engine::Log::Captured())
            if (e.text == text) return true;
        return false;
    }
    // Names the animation the minion has chosen, which can be ahead of what the player shows;
    // IsCurrentClip tells when the two agree. An empty string means that none is chosen yet.
    std::string MClip() const { return manim->currentAnimationSO ? manim->currentAnimationSO->clipName : ""; }
    // Drops the whole loops from the normalized time: 2.25 gives 0.25, and a clip standing at
    // exactly 1 gives 0.
    float Fraction() const {
        float t = manim->stateInfo.normalizedTime;
        return t - std::floor(t);
    }

    std::vector<std::shared_ptr<const engine::Clip>> clips;
    std::map<std::string, SO> rec;
    std::shared_ptr<WeaponSO> weaponData;
    // The nodes and components belong to the engine. Once a test destroys root, the pointers into
    // it must not be used until MakeMinion sets them again.
    engine::Node* root = nullptr;
    engine::Node* mnode = nullptr;
    engine::Node* foe = nullptr;
    MinionAnimation* manim = nullptr;
    engine::Body* mbody = nullptr;
    engine::BoxShape* mshape = nullptr;
    Minion* minion = nullptr;
    WarningLight *red = nullptr, *blue = nullptr;
    Minion_1_HealthFillBar* healthBar = nullptr;
    Minion_1_ShaqiFillBar* shaqiBar = nullptr;
    TeachStageManager* teach = nullptr;
    // Empty until the first Attack, and from then on the list that each later Attack picks from.
    std::vector<WeaponComboInfo> allCombos;
    MinionHeard mheard;
};

}  // namespace minion_test
