// The player's authored data as the game code will read it: every record's clip is a state of the
// template's animation player, the marks and volumes the states rely on are in the clips, and both
// fight levels load with solid ground, a camera and the player.
#include <functional>
#include <set>

#include "ContentFixture.h"
#include "engine/physics/Shape.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/Parry.h"
#include "game/Scripts/Player/PerfectDodge.h"
#include "game/Scripts/Player/PlayerLightSetting.h"

using namespace game;

namespace {

// The order matters: the tests use index 0 as the unarmed set and indices 1 and 2 as the weapon
// sets, the ones whose combos and hit volumes are checked.
const char* kSets[] = {"Character/Player/Stand", "Character/Player/Weapon1", "Character/Player/Weapon2"};
// The trailing slash lets a node name be appended directly, so kHand + "Weapon1" + "/Hit" is a
// full path below the player's root.
const std::string kHand = "Body/Torso/ArmR/ForeArm/Hand/";

// Fixture over a live copy of the player template. GoogleTest builds a new one for each test, so
// the poses one test samples into the player don't carry over into the next.
struct Content : content_test::FighterContent {
    engine::Node* player = nullptr;

    // The empty `below` makes `player` the template's root, so every path in these tests starts
    // there. A fatal failure inside LoadFighter ends SetUp, and GoogleTest then skips the test
    // body, which may therefore use `player` and `anim` unchecked.
    void SetUp() override { LoadFighter("Content", "Character/Player", "", player); }

    std::shared_ptr<WeaponSO> Set(const char* path) {
        return engine::Resources::Get().LoadRecord<WeaponSO>(path);
    }

    // Every animation record a set hands to the player, with the field it came from.
    static std::vector<std::pair<std::string, std::shared_ptr<AnimationSO>>> Records(const WeaponSO& w) {
        // Null records are kept in the list on purpose: the caller asserts on each entry and can
        // then name the field that was left empty.
        std::vector<std::pair<std::string, std::shared_ptr<AnimationSO>>> out;
        auto one = [&](const char* f, const std::shared_ptr<AnimationSO>& so) { out.push_back({f, so}); };
        // All entries of a list share the field's name, so a failure message tells which list is
        // wrong but not which element.
        auto list = [&](const char* f, const std::vector<std::shared_ptr<AnimationSO>>& l) {
            for (auto& so : l) out.push_back({f, so});
        };
        one("idle_SO", w.idle_SO), one("move_front_SO", w.move_front_SO), one("move_back_SO", w.move_back_SO);
        one("run_SO", w.run_SO), one("run_end_SO", w.run_end_SO), one("run_turn_SO", w.run_turn_SO);
        one("front_dodge_SO", w.front_dodge_SO), one("back_dodge_SO", w.back_dodge_SO),
            one("jump_SO", w.jump_SO);
        one("fall_SO", w.fall_SO), one("land_SO", w.land_SO), one("hurt_front_SO", w.hurt_front_SO);
        one("hurt_back_heavy_SO", w.hurt_back_heavy_SO), one("equip_SO", w.equip_SO);
        one("unequip_SO", w.unequip_SO), one("medicine_SO", w.medicine_SO);
        list("hurt_back_SOList", w.hurt_back_SOList);
        // The parry and attack fields are gathered only for the armed sets; the unarmed set may
        // leave them empty without failing the test.
        if (w.weaponState != WeaponState::Stand) {
            one("parry_duration_SO", w.parry_duration_SO), one("parry_frontmove_SO", w.parry_frontmove_SO);
            one("parry_backmove_SO", w.parry_backmove_SO);
            list("parry_success_SOList", w.parry_success_SOList);
            list("insertatk_SOList", w.insertatk_SOList), list("specialatk_SOList", w.specialatk_SOList);
            for (auto& c : w.weaponComboList) list("weaponComboList", c.comboList);
        }
        return out;
    }

    // Poses the live player at that moment of the clip, then reads the bone's own switch. A path
    // that finds nothing also gives false, so an EXPECT_FALSE alone proves little; the caller
    // expects true for the same path under another clip, which shows that the node exists.
    bool ActiveAt(const std::string& clip, float seconds, const std::string& bone) {
        anim->SampleInto(clip, seconds);
        engine::Node* n = player->FindByPath(bone);
        return n && n->ActiveSelf();
    }
};

}  // namespace

TEST_F(Content, EveryRecordPlaysAStateOfThePlayer) {
    std::set<std::string> states;
    for (auto& s : anim->StateNames()) states.insert(s);
    // The state the player starts in must be the idle of the unarmed set, as no weapon is in hand
    // at the start.
    EXPECT_EQ(anim->defaultState, Set(kSets[0])->idle_SO->clipName);
    for (const char* path : kSets) {
        auto w = Set(path);
        ASSERT_TRUE(w) << path;
        for (auto& [field, so] : Records(*w)) {
            ASSERT_TRUE(so) << path << " " << field << " is empty";
            ASSERT_TRUE(so->animationClip) << path << " " << field;
            EXPECT_TRUE(states.count(so->clipName)) << path << " " << field << ": no state " << so->clipName;
        }
    }
}

TEST_F(Content, RecordsCarryWhatTheStatesRelyOn) {
    for (const char* path : kSets) {
        auto w = Set(path);
        // Asserted rather than expected because the next lines index both elements. The order is
        // part of the data's contract: 0 is the HurtBackDown record, 1 the HurtBackTop one.
        ASSERT_EQ(w->hurt_back_SOList.size(), 2u) << path;
        EXPECT_EQ(w->hurt_back_SOList[0]->overrideAnimTag, OverrideAnimTag::HurtBackDown) << path;
        EXPECT_EQ(w->hurt_back_SOList[1]->overrideAnimTag, OverrideAnimTag::HurtBackTop) << path;
        // A hit overwrites element 0 of these lists, so they must exist.
        for (auto& so : {w->hurt_back_SOList[0], w->hurt_back_SOList[1], w->hurt_front_SO})
            EXPECT_FALSE(so->shiftTriggerList.empty()) << path << " " << so->clipName;
        EXPECT_EQ(w->run_end_SO->overrideAnimTag, OverrideAnimTag::RunEnd) << path;
        EXPECT_EQ(w->run_turn_SO->overrideAnimTag, OverrideAnimTag::RunTurn) << path;
        EXPECT_EQ(w->jump_SO->overrideAnimTag, OverrideAnimTag::Jump) << path;
        EXPECT_EQ(w->land_SO->overrideAnimTag, OverrideAnimTag::Land) << path;
        EXPECT_EQ(w->medicine_SO->overrideAnimTag, OverrideAnimTag::Medicine) << path;
        // Dodges move only by their pushes.
        EXPECT_GT(w->front_dodge_SO->shiftTriggerList.at(0).shiftForce, 0) << path;
        // The sign of the force gives the direction: positive for the front dodge, negative for
        // the back dodge. at(0) throws on an empty push list, which GoogleTest reports as a
        // failure instead of reading out of bounds.
        EXPECT_LT(w->back_dodge_SO->shiftTriggerList.at(0).shiftForce, 0) << path;
    }
}

TEST_F(Content, WeaponCombosOpenWithBothButtonsAndEndInTime) {
    for (const char* path : {kSets[1], kSets[2]}) {
        auto w = Set(path);
        bool light = false, heavy = false;
        for (auto& combo : w->weaponComboList) {
            // The first character of a combo's name is the button that opens it, '0' light and '1'
            // heavy. The flags gather over the whole list, so one combo of each kind is enough for
            // a weapon. An empty name sets neither flag.
            light |= combo.comboName[0] == '0';
            heavy |= combo.comboName[0] == '1';
            // The name holds one character per record: "011" needs three records, light, heavy,
            // heavy. It must be an assertion, since the loop below indexes the name by the
            // record's position.
            ASSERT_EQ(combo.comboName.size(), combo.comboList.size()) << path << " " << combo.comboName;
            for (size_t i = 0; i < combo.comboList.size(); ++i) {
                auto& so = combo.comboList[i];
                const std::string where =
                    std::string(path) + " " + combo.comboName + "[" + std::to_string(i) + "]";
                EXPECT_EQ(so->animationType, AnimationType::Attack) << where;
                EXPECT_EQ(so->atkType, combo.comboName[i] == '1' ? AttackType::Heavy : AttackType::Light)
                    << where;
                if (so->atkType == AttackType::Heavy) {
                    EXPECT_GT(so->shaqiConsumption, 0) << where;
                }
                // The combo point lies after the 0.15 s lock-out and before the 98 % end.
                EXPECT_GT(so->nextComboTime, 0.15f) << where;
                // With a clip of 1 s the combo point must lie strictly between 0.15 and 0.98 s.
                EXPECT_LT(so->nextComboTime, so->animationClip->length * 0.98f) << where;
                EXPECT_FALSE(so->audioInfoList.empty()) << where << ": a swing without a sound";
            }
        }
        EXPECT_TRUE(light && heavy) << path;
    }
}

TEST_F(Content, ClipsShowTheWeaponInHandAndSwitchItsHitVolume) {
    const std::string w1 = kHand + "Weapon1", w2 = kHand + "Weapon2";
    EXPECT_FALSE(ActiveAt("Idle", 0.5f, w1));
    EXPECT_TRUE(ActiveAt("Idle", 0.5f, "Body/Torso/Weapon1Sheathed"));
    EXPECT_TRUE(ActiveAt("W1_Idle", 0.5f, w1));
    EXPECT_FALSE(ActiveAt("W1_Idle", 0.5f, "Body/Torso/Weapon1Sheathed"));
    EXPECT_FALSE(ActiveAt("W1_Idle", 0.5f, w2));
    EXPECT_TRUE(ActiveAt("W2_Run", 0.2f, w2));
    // Sheathing ends with the weapon on the body.
    const engine::Clip* unequip = anim->GetClip("W1_Unequip");
    // Samples at exactly the clip's length, so the final pose itself must already have the weapon
    // back on the body.
    EXPECT_TRUE(ActiveAt("W1_Unequip", unequip->length, "Body/Torso/Weapon1Sheathed"));
    EXPECT_FALSE(ActiveAt("W1_Unequip", unequip->length, w1));
    // Every attack of both weapons switches its weapon's hit volume on and off again.
    for (const char* path : {kSets[1], kSets[2]}) {
        auto w = Set(path);
        // Each weapon has its own Hit node under its own hand node; an attack that opened the
        // other weapon's volume would fail here.
        const std::string hit = (w->weaponState == WeaponState::Weapon1 ? w1 : w2) + "/Hit";
        for (auto& combo : w->weaponComboList)
            for (auto& so : combo.comboList) {
                bool seen = false;
                for (auto& win : so->animationClip->ActivationWindows())
                    if (win.bone == hit) {
                        seen = true;
                        // Every window on the hit volume is checked, not just the first. One
                        // lasting to the clip's end would fail, as the volume has to be closed
                        // again before the attack is over.
                        EXPECT_LT(win.end, so->animationClip->length) << so->clipName;
                        EXPECT_GE(win.start, 0.05f) << so->clipName << ": hits before any wind-up";
                    }
                EXPECT_TRUE(seen) << so->clipName << " never opens " << hit;
            }
    }
}

// The chains the tutorial asks of each weapon, as the lookup plays them: every prefix finds a combo,
// each attack is of the pressed type, nothing ends the chain early, no record follows itself (it
// would not restart), and the heavies are paid for from a full gauge.
TEST_F(Content, TutorialChainsPlayToTheirEnd) {
    struct Case {
        const char* set;
        const char* chain;  // "0" light, "1" heavy
    } cases[] = {{kSets[1], "0000"}, {kSets[1], "111"},   {kSets[1], "011"},
                 {kSets[1], "0011"}, {kSets[1], "00011"}, {kSets[2], "0000"},
                 {kSets[2], "011"},  {kSets[2], "0011"},  {kSets[2], "1111"}};
    for (const Case& c : cases) {
        auto w = Set(c.set);
        const std::string chain = c.chain, where = std::string(c.set) + " " + chain;
        std::vector<std::shared_ptr<AnimationSO>> played;
        float cost = 0;
        // Each press searches the list afresh with everything pressed so far, so a chain may cross
        // from one combo to another. For "011" the prefixes are "0", "01" and "011": if "0000"
        // stands first in the list it supplies element 0, and a combo beginning with "01" supplies
        // element 1.
        for (size_t i = 0; i < chain.size(); ++i) {
            const std::string prefix = chain.substr(0, i + 1);
            const WeaponComboInfo* combo = nullptr;
            // The first match wins, so the order of weaponComboList decides which record plays
            // when several combos share a prefix. rfind with position 0 tests only the start of
            // the name.
            for (auto& info : w->weaponComboList)
                if (info.comboName.rfind(prefix, 0) == 0) {
                    combo = &info;
                    break;
                }
            ASSERT_TRUE(combo) << where << ": no combo begins with " << prefix;
            // The press number is also the element number, whichever combo was found. That relies
            // on the name and the record list being equally long.
            auto so = combo->comboList.at(i);
            EXPECT_EQ(so->atkType, chain[i] == '1' ? AttackType::Heavy : AttackType::Light)
                << where << " " << i;
            if (!played.empty()) {
                EXPECT_NE(so, played.back()) << where << " " << i;
                // Looks at the previous record only, so the last attack of a chain is free to be
                // an ending one.
                EXPECT_FALSE(played.back()->isEndAtk) << where << ": ends at " << played.back()->clipName;
            }
            // Light attacks add nothing to the sum, and no refill between blows is counted; a
            // chain that uses up exactly the full gauge still passes.
            if (so->atkType == AttackType::Heavy) cost += float(so->shaqiConsumption);
            played.push_back(so);
        }
        EXPECT_LE(cost, w->maxShaQi) << where;
    }
}

TEST_F(Content, VolumesCarryTheirCombatParts) {
    for (const char* weapon : {"Weapon1", "Weapon2"}) {
        auto* hit = player->FindByPath(kHand + weapon + "/Hit");
        ASSERT_TRUE(hit) << weapon;
        auto* attack = hit->Find<Attack>();
        ASSERT_TRUE(attack) << weapon;
        // Compares pointers, not contents: the volume must hold the very record that loading by
        // path returns, so an equal copy would fail.
        EXPECT_EQ(attack->weaponSO, Set((std::string("Character/Player/") + weapon).c_str())) << weapon;
    }
    // One telegraph per side a blow comes from, for each weapon.
    for (const char* tells : {"SwordTells", "BladeTells"}) {
        std::set<ParryDir> dirs;
        for (auto* pre : player->FindByPath(tells)->FindAllInChildren<PreAttack>(true)) {
            EXPECT_EQ(pre->GetNode().Tag(), "PreAttack");
            // The set drops duplicates, so a count of five means five different directions; two
            // volumes sharing one would leave it short.
            dirs.insert(pre->parryDir);
        }
        EXPECT_EQ(dirs.size(), 5u) << tells;
    }
    EXPECT_TRUE(player->FindByPath("ParryBox")->Find<Parry>());
    EXPECT_TRUE(player->FindByPath("ParryReturnBox")->Find<ParryReturn>()->weaponSO);
    EXPECT_TRUE(player->FindByPath("PerfectDodgeBox")->Find<PerfectDodge>());
    EXPECT_TRUE(player->FindByPath("Light")->Find<PlayerLightSetting>());
}

TEST_F(Content, VolumesSitOnTheirOwnLayers) {
    // The Player/Enemy switch must only concern bodies: no sensor of the player may sit on "Player"
    // except the body's own box, which the tutorial areas look for.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        for (auto* s : n->FindAllInChildren<engine::Shape>(true)) {
            const engine::Node& owner = s->GetNode();
            // Exempts by node, so any shape on the root itself may be solid and on the "Player"
            // layer.
            if (&owner == player) continue;
            EXPECT_NE(engine::Layers::LayerToName(owner.Layer()), "Player") << owner.Name();
            // A solid shape on a child node would collide as part of the body, so all of them must
            // only sense.
            EXPECT_TRUE(s->sensor) << owner.Name();
        }
    };
    walk(player);
    EXPECT_EQ(player->Tag(), "Player");
    // Tag and layer are separate: the hit volume carries the "Player" tag although its layer must
    // be a different one.
    EXPECT_EQ(player->FindByPath(kHand + "Weapon1/Hit")->Tag(), "Player");
    EXPECT_TRUE(player->FindByPath("Light")->Find<engine::Light2D>());
    for (const char* name : {"GroundCheck", "TargetSensor", "WallSensor", "ParryBox", "PerfectDodgeBox"})
        EXPECT_TRUE(player->FindByPath(name)) << name;
}

TEST_F(Content, FightLevelsLoadWithGroundCameraAndPlayer) {
    for (const char* scene : {"TeachModeScene", "EndlessModeScene"}) {
        ASSERT_TRUE(engine.Scenes().Load(scene)) << scene;
        engine::Scene* s = engine.Scenes().Active();
        ASSERT_TRUE(s && s->Name() == scene);
        EXPECT_TRUE(s->FindFirst<engine::Camera>()) << scene;
        int ground = 0, walls = 0;
        for (auto* box : s->FindAll<engine::BoxShape>()) {
            std::string layer = engine::Layers::LayerToName(box->GetNode().Layer());
            // The comparison yields 0 or 1, so the line counts boxes that are both on the layer
            // and solid; a sensor there holds nobody up and doesn't count.
            ground += layer == "Ground" && !box->sensor;
            walls += layer == "Wall" && !box->sensor;
        }
        EXPECT_GE(ground, 1) << scene;
        EXPECT_GE(walls, 1) << scene;
        // The player, and in the endless arena the first minion, already there to fight.
        int players = 0, minions = 0;
        // Goes through animation players rather than all tagged nodes because parts of a fighter,
        // such as the weapon's hit volume, carry its tag too and would inflate the count.
        for (auto* a : s->FindAll<engine::AnimationPlayer>()) {
            players += a->GetNode().Tag() == "Player";
            minions += a->GetNode().Tag() == "Enemy";
        }
        EXPECT_EQ(players, 1) << scene;
        // Only the endless arena has a fixed number of minions here; the teaching level's count is
        // left open.
        if (std::string(scene) == "EndlessModeScene") {
            EXPECT_EQ(minions, 1);
        }
    }
}
