/*
 * Builds the two sides of a fight for the combat tests. MakeFighter arms the player through Arm,
 * which creates the records and collects their clips, then hands those clips to the animation
 * player and hangs the sensor volumes and the light below the player's node. MakeDummy builds an
 * opponent that stores each hit in a list for the test to read. TargetInReach puts both together
 * and reports the dummy to the player as its target. The pointers kept in CombatWorld are null
 * until the method that fills them has run.
 */
#pragma once
// The player of the player tests armed for a fight: a few short attack records in two combos per
// weapon, guard and answer records, a counter attack, its hit, guard, return and perfect-dodge
// volumes and its light; and a dummy fighter with an animation player, a hit volume and a
// pre-attack volume that records what reaches it.
#include "game/player/PlayerFixture.h"

#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"
#include "engine/render/Light2D.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/Parry.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "game/Scripts/Player/PerfectDodge.h"
#include "game/Scripts/Player/PlayerLightSetting.h"
#include "game/Scripts/Utility/Interfaces.h"

namespace combat_test {

using namespace game;
using player_test::MakeClip;
using SO = std::shared_ptr<AnimationSO>;

constexpr int kVolumeLayer = 12;

// Takes whatever reaches it and keeps it.
class Dummy : public Character, public IDamageable, public IParry, public IWallDetect {
public:
    // Filled by TakeDamage, ConsumeShaQi and ParrySuccess in order of arrival. Nothing here
    // empties them, so a test that counts a second exchange must clear them or compare sizes.
    std::vector<AtkInfo> hits, shaqiHits, parries;
    // Tests may set these directly.
    bool invulnerable = false, wall = false;

    bool IsInvulnerable() const override { return invulnerable; }
    void SetInvulnerable(bool v) override { invulnerable = v; }
    // Stores the hit even while invulnerable is set, so an entry here shows that the caller let it
    // through.
    void TakeDamage(AtkInfo a) override { hits.push_back(a); }
    void ConsumeShaQi(AtkInfo a) override { shaqiHits.push_back(a); }
    void ParrySuccess(AtkInfo a) override { parries.push_back(a); }
    // Leaves no trace, so a failed parry can't be read from the dummy.
    void ParryFailed() override {}
    bool IsWallDetected() const override { return wall; }
    void SetWallDetected(bool v) override { wall = v; }
    void WallDetected(WallDir) override { wall = true; }
    void WallUnDetected() override { wall = false; }
};

class CombatWorld : public player_test::PlayerWorld {
protected:
    // An attack move: `length` seconds, the next attack may start `nextCombo` seconds in.
    SO Move(const std::string& clip, AttackType type, float length = 0.6f, float nextCombo = 0.3f,
            int cost = 0) {
        auto so = std::make_shared<AnimationSO>();
        so->clipName = clip;
        so->animationClip = NewClip(clip, length, false);
        so->animationType = AnimationType::Attack;
        so->atkType = type;
        so->nextComboTime = nextCombo;
        so->shaqiConsumption = cost;
        // Keyed by clip name: a second move of the same name replaces this entry, while combos
        // that hold the first record keep it alive.
        moves[clip] = so;
        return so;
    }
    // Like Move, but for a record chosen by its override tag. It sets no attack type, combo time
    // or cost.
    SO Pose(const std::string& clip, OverrideAnimTag tag, float length, bool loop) {
        auto so = std::make_shared<AnimationSO>();
        so->clipName = clip;
        so->animationClip = NewClip(clip, length, loop);
        so->overrideAnimTag = tag;
        moves[clip] = so;
        return so;
    }
    std::shared_ptr<const engine::Clip> NewClip(const std::string& name, float length, bool loop) {
        auto clip = MakeClip(name, length, loop);
        // Remembered so that MakeFighter can add it to the animation player. A clip made after
        // that has to be added by the test itself.
        extraClips.push_back(clip);
        return clip;
    }

    // Weapon 1: "0000", "0111", seven lights, and a heavy opener costing 15. Weapon 2: one light.
    void Arm(WeaponSO& w1, WeaponSO& w2) {
        // These records are shared between combos: A1 starts three of them, so the record being
        // played doesn't tell by itself which combo is running.
        SO a1 = Move("A1", AttackType::Light), a2 = Move("A2", AttackType::Light),
           a3 = Move("A3", AttackType::Light), a4 = Move("A4", AttackType::Light);
        SO h2 = Move("H2", AttackType::Heavy, 0.6f, 0.3f, 10), h3 = Move("H3", AttackType::Heavy),
           h4 = Move("H4", AttackType::Heavy);
        std::vector<SO> seven{a1, a2, a3, a4};
        for (int i = 5; i <= 7; ++i) seven.push_back(Move("A" + std::to_string(i), AttackType::Light));
        SO h1 = Move("H1", AttackType::Heavy, 0.6f, 0.3f, 15);
        // Each digit of a name stands for one move, 0 for light and 1 for heavy: "0111" is A1,
        // then H2, H3 and H4. Keep the digits in step with the records when adding a combo.
        w1.weaponComboList = {{"0000", {a1, a2, a3, a4}},
                              {"0111", {a1, h2, h3, h4}},
                              {"0000000", seven},
                              {"1000", {h1, a2, a3, a4}}};
        w2.weaponComboList = {{"0", {Move("B1", AttackType::Light)}}, {"1", {Move("B2", AttackType::Heavy)}}};
        w1.lightAttackBasicDamage = 10;
        w1.lightAttackBasicImpulse = 5;
        w1.heavyAttackBasicImpulse = 20;
        w1.parry_duration_SO = Pose("Guard", OverrideAnimTag::ParryDuration, 1, true);
        w1.parry_frontmove_SO = Pose("GuardFront", OverrideAnimTag::ParryFrontMove, 1, true);
        w1.parry_backmove_SO = Pose("GuardBack", OverrideAnimTag::ParryBackMove, 1, true);
        // The loop below appends, so anything already in the list would shift the numbers of
        // Answer0 to Answer4.
        w1.parry_success_SOList.clear();
        for (int i = 0; i < 5; ++i)
            w1.parry_success_SOList.push_back(
                Pose("Answer" + std::to_string(i), OverrideAnimTag::ParrySuccess, 0.5f, false));
        // A long move: the next attack may start 1 s into its 1.2 s.
        w1.specialatk_SOList = {Move("Counter", AttackType::Shadow, 1.2f, 1.0f)};
        w1.insertatk_SOList = {Move("Insert", AttackType::Light)};
    }

    // The armed player at x facing right, with its volumes and light.
    game::Player* MakeFighter(float x = 0) {
        return MakePlayer(x, [this](game::Player& p) {
            auto* anim = node->Find<engine::AnimationPlayer>();
            // Must come before the loop below, because Arm is what fills extraClips.
            Arm(*weapon->weapon_1_SO, *weapon->weapon_2_SO);
            for (auto& c : extraClips) anim->AddClip(c);
            p.walkSpeed = 20;
            blade = Volume(node, "Blade", "Player", {6, 0}, {10, 10})->AddComponent<Attack>();
            // The blade and the parry return use the very record held by the player's weapon, so a
            // test that changes weapon 1 changes both.
            blade->weaponSO = weapon->weapon_1_SO;
            guard = Volume(node, "ParryBox", "Player", {4, 0}, {6, 20})->AddComponent<Parry>();
            parryReturn =
                Volume(node, "ParryReturnBox", "Player", {6, 0}, {10, 20})->AddComponent<ParryReturn>();
            parryReturn->weaponSO = weapon->weapon_1_SO;
            // The one volume of the player that is open from the start.
            dodgeBox = Volume(node, "PerfectDodgeBox", "Player", {0, 0}, {8, 20}, true)
                           ->AddComponent<PerfectDodge>();
            engine::Node* lightNode = node->CreateChild("Light");
            light = lightNode->AddComponent<engine::Light2D>();
            lightSetting = lightNode->AddComponent<PlayerLightSetting>();
        });
    }

    // A sensor box below `parent`, closed unless `open`.
    engine::Node* Volume(engine::Node* parent, const char* name, const char* tag, engine::Vec2 offset,
                         engine::Vec2 size, bool open = false) {
        engine::Node* n = parent->CreateChild(name);
        n->SetTag(tag);
        n->SetLayer(kVolumeLayer);
        // The offset is in the parent's space, so it turns with the facing. The dummy's x scale of
        // -1 puts a volume with offset 6 at 6 to its left: for a dummy at 10, around x = 4.
        n->SetLocalPosition({offset.x, offset.y, 0});
        auto* box = n->AddComponent<engine::BoxShape>();
        box->sensor = true;
        box->size = size;
        box->SetEnabled(open);
        // Gives back the node, not the box, so the caller can add the component that belongs to
        // the volume.
        return n;
    }

    // The dummy at x, facing left, with a hit volume and a pre-attack volume (both closed).
    Dummy* MakeDummy(float x) {
        // Nodes, components and their fields are all set before EndConstruction, and the first
        // move is asked for only after it. Keep additions to the dummy inside this pair.
        engine.BeginConstruction();
        dummyNode = engine.CreateNode("Dummy");
        dummyNode->SetTag("Enemy");
        dummyNode->SetLayer(9);
        dummyNode->SetLocalPosition({x, 10, 0});
        dummyNode->SetLocalScale({-1, 1, 1});
        auto* anim = dummyNode->AddComponent<engine::AnimationPlayer>();
        // Adds each clip to the dummy's own player at once, so these do not pass through
        // extraClips. They loop, so a move goes on until the test picks another.
        auto clip = [&](const char* name, AttackType type) {
            auto so = std::make_shared<AnimationSO>();
            so->clipName = name;
            so->animationClip = MakeClip(name, 1, true);
            so->animationType = AnimationType::Attack;
            so->atkType = type;
            anim->AddClip(so->animationClip);
            dummyMoves[name] = so;
        };
        clip("Slash", AttackType::Light);
        clip("Smash", AttackType::Heavy);
        clip("RedSlash", AttackType::Red);
        clip("BlueSlash", AttackType::Blue);
        anim->defaultState = "Slash";
        dummyAnimation = dummyNode->AddComponent<MinionAnimation>();
        auto* body = dummyNode->AddComponent<engine::Body>();
        // Kinematic bodies are not moved by forces or gravity, so the dummy stays where the test
        // put it.
        body->kinematic = true;
        dummyNode->AddComponent<engine::BoxShape>()->size = {8, 20};
        dummy = dummyNode->AddComponent<Dummy>();
        dummyBlade = Volume(dummyNode, "Blade", "Enemy", {6, 0}, {10, 10})->AddComponent<Attack>();
        // A record of its own with default values; a test that needs certain damage from the dummy
        // sets it here.
        dummyBlade->weaponSO = std::make_shared<WeaponSO>();
        tell = Volume(dummyNode, "Tell", "PreAttack", {6, 0}, {10, 10})->AddComponent<PreAttack>();
        engine.EndConstruction();
        DummyPlays("Slash");
        return dummy;
    }
    // Needs MakeDummy first and one of its four names: Slash, Smash, RedSlash or BlueSlash. Any
    // other name would add an empty entry to the map and pass on a null record.
    void DummyPlays(const std::string& move) { dummyAnimation->ChangeAnimation(dummyMoves[move], 0); }

    // Frames until the snapshot shows `clip` at least `seconds` in (at most 3 s).
    void UntilClip(const std::string& clip, float seconds = 0) {
        // The name is tested first, so time played in the clip before doesn't count. With 0
        // seconds the first frame that shows the clip is enough.
        Until([&] { return animation->stateInfo.IsName(clip) && animation->PlayedSeconds() >= seconds; }, 3);
    }
    float ShaQi(const std::shared_ptr<WeaponSO>& w) const { return w->currentShaQi; }
    static bool Logged(const std::string& text) {
        for (auto& e : engine::Log::Captured())
            if (e.text == text) return true;
        return false;
    }

    // Records by clip name, so a test can compare what is playing with what it expects or change a
    // move's values.
    std::map<std::string, SO> moves, dummyMoves;
    std::vector<std::shared_ptr<const engine::Clip>> extraClips;
    Attack* blade = nullptr;
    Parry* guard = nullptr;
    ParryReturn* parryReturn = nullptr;
    PerfectDodge* dodgeBox = nullptr;
    engine::Light2D* light = nullptr;
    PlayerLightSetting* lightSetting = nullptr;
    engine::Node* dummyNode = nullptr;
    MinionAnimation* dummyAnimation = nullptr;
    Dummy* dummy = nullptr;
    Attack* dummyBlade = nullptr;
    PreAttack* tell = nullptr;
};

// The armed player at 0 with the dummy 10 to its right as its target.
class TargetInReach : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        MakeFighter(0);
        MakeDummy(10);
        // Both fighters get two frames to start up before the target is reported, and one more
        // follows so that the player has run with it when the test begins.
        Frames(2);
        player->TargetDetected(dummyNode);
        Frames(1);
    }
};

}  // namespace combat_test
