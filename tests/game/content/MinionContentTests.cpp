// The minion's authored data as its code reads it: every record plays a state of its animation
// player, the combos the tutorial names by index hold the attacks it needs, and every attack can be
// read and answered: a wind-up, a pre-attack volume announcing the blow, and a telegraph light long
// enough before the blue and red blows.
#include <set>

#include "ContentFixture.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/General/Attack.h"

using namespace game;

namespace {

const std::string kSpear = "Body/Torso/ArmR/ForeArm/Hand/Spear/";

struct MinionContent : content_test::FighterContent {
    engine::Node* minion = nullptr;
    std::shared_ptr<WeaponSO> weapon;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadFighter("MinionContent", "Character/Minion", "Minion", minion));
        auto* mw = minion->Find<MinionWeapon>();
        ASSERT_TRUE(mw && mw->minionWeaponSO);
        weapon = mw->minionWeaponSO;
    }

    // The stretch of the clip in which `bone` is switched on; false when it never is.
    static bool Window(const AnimationSO& so, const std::string& bone, float& start, float& end) {
        for (auto& w : so.animationClip->ActivationWindows())
            if (w.bone == bone) {
                start = w.start, end = w.end;
                return true;
            }
        return false;
    }
};

}  // namespace

TEST_F(MinionContent, EveryRecordPlaysAStateOfTheMinion) {
    std::set<std::string> states;
    for (auto& s : anim->StateNames()) states.insert(s);
    std::vector<std::shared_ptr<AnimationSO>> all{
        weapon->idle_SO,       weapon->move_front_SO,      weapon->move_back_SO,
        weapon->hurt_front_SO, weapon->hurt_back_heavy_SO, weapon->die_SO};
    for (auto* list : {&weapon->hurt_back_SOList, &weapon->parry_success_SOList})
        all.insert(all.end(), list->begin(), list->end());
    for (auto& combo : weapon->weaponComboList)
        all.insert(all.end(), combo.comboList.begin(), combo.comboList.end());
    for (auto& so : all) {
        ASSERT_TRUE(so && so->animationClip);
        EXPECT_TRUE(states.count(so->clipName)) << "no state " << so->clipName;
    }
    EXPECT_EQ(anim->defaultState, weapon->idle_SO->clipName);
}

TEST_F(MinionContent, HurtParryAndDeathRecordsCarryWhatTheStatesBranchOn) {
    ASSERT_EQ(weapon->hurt_back_SOList.size(), 2u);
    EXPECT_EQ(weapon->hurt_back_SOList[0]->overrideAnimTag, OverrideAnimTag::HurtBackDown);
    EXPECT_EQ(weapon->hurt_back_SOList[1]->overrideAnimTag, OverrideAnimTag::HurtBackTop);
    EXPECT_EQ(weapon->hurt_front_SO->overrideAnimTag, OverrideAnimTag::HurtFront);
    EXPECT_EQ(weapon->hurt_back_heavy_SO->overrideAnimTag, OverrideAnimTag::HurtHeavy);
    EXPECT_EQ(weapon->die_SO->overrideAnimTag, OverrideAnimTag::Die);
    // A hit rewrites entry 0 of the push list of these.
    for (auto& so : {weapon->hurt_back_SOList[0], weapon->hurt_back_SOList[1], weapon->hurt_front_SO})
        EXPECT_FALSE(so->shiftTriggerList.empty()) << so->clipName;
    // One answer per blow direction.
    ASSERT_EQ(weapon->parry_success_SOList.size(), 5u);
    for (auto& so : weapon->parry_success_SOList)
        EXPECT_EQ(so->overrideAnimTag, OverrideAnimTag::ParrySuccess);
}

TEST_F(MinionContent, TheTutorialsCombosHoldPlainBlueAndRedAttacks) {
    ASSERT_GE(weapon->weaponComboList.size(), 3u);
    auto types = [&](size_t i) {
        std::set<AttackType> t;
        for (auto& so : weapon->weaponComboList[i].comboList) t.insert(so->atkType);
        return t;
    };
    EXPECT_EQ(types(0), (std::set<AttackType>{AttackType::Light, AttackType::Heavy}));
    EXPECT_TRUE(types(1).count(AttackType::Blue));
    EXPECT_TRUE(types(2).count(AttackType::Red));
}

TEST_F(MinionContent, EveryAttackIsAnnouncedAndTelegraphedInTime) {
    // The pre-attack volume of each blow direction, by node name.
    std::map<std::string, ParryDir> pre;
    for (auto* p : minion->FindAllInChildren<PreAttack>(true)) {
        pre[p->GetNode().Name()] = p->parryDir;
        EXPECT_EQ(p->GetNode().Tag(), "PreAttack");
    }
    EXPECT_EQ(pre.size(), 5u);
    engine::Node* hitNode = minion->FindByPath(kSpear + "Hit");
    ASSERT_TRUE(hitNode && hitNode->Find<Attack>());
    EXPECT_EQ(hitNode->Tag(), "Enemy");
    EXPECT_EQ(engine::Layers::LayerToName(hitNode->Layer()), "Attack");

    for (auto& combo : weapon->weaponComboList)
        for (auto& so : combo.comboList) {
            const std::string& name = so->clipName;
            EXPECT_EQ(so->animationType, AnimationType::Attack) << name;
            EXPECT_FALSE(so->audioInfoList.empty()) << name << ": a swing without a sound";
            float hitOn = 0, hitOff = 0;
            ASSERT_TRUE(Window(*so, kSpear + "Hit", hitOn, hitOff)) << name << " never opens its hit volume";
            // A wind-up a player can see: no blow lands in its first quarter second.
            EXPECT_GE(hitOn, 0.25f) << name;
            EXPECT_LT(hitOff, so->animationClip->length * 0.98f) << name;
            int announced = 0;
            for (auto& [node, dir] : pre) {
                float on = 0, off = 0;
                if (!Window(*so, node, on, off)) continue;
                ++announced;
                // The guard meets the announcement before or as the blow opens, and while it lasts.
                EXPECT_LE(on, hitOn) << name;
                EXPECT_GE(off, hitOn) << name;
            }
            EXPECT_EQ(announced, 1) << name << ": one blow direction per attack";

            struct Light {
                AttackType type;
                const char* node;
            };
            for (Light l :
                 {Light{AttackType::Blue, "BlueWarningLight"}, Light{AttackType::Red, "RedWarningLight"}}) {
                float on = 0, off = 0;
                const bool lit = Window(*so, l.node, on, off);
                EXPECT_EQ(lit, so->atkType == l.type) << name << " " << l.node;
                if (lit) {
                    EXPECT_GE(hitOn - on, 0.3f) << name << ": too little time to react to the light";
                }
            }
        }
}
