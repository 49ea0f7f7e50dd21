// Hit volumes: what counts as a hit, what the record carries, and the worked example of the formula.
#include "CombatFixture.h"

#include "engine/core/Random.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Utility/DamageCalculator.h"

namespace combat_test {

class Hits : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        MakeFighter();
        MakeDummy(0);                                       // level with the player
        GameManager::Instance().UpdatePhysics2DCheckBox();  // nobody attacks: the bodies pass through
        Frames(2);
        player->EquipWeapon();
        player->PlayAnimation(moves["A1"], 0);
        dummyShape = dummyNode->Find<engine::BoxShape>();
    }
    engine::BoxShape* dummyShape = nullptr;
};

TEST(CombatFormula, TheWorkedExampleTruncates) {
    WeaponBaseValues w;
    w.lightAttackBasicDamage = 10;
    AttackValues a;
    a.addedDamage = 2;
    a.criticalDamage = 1.5f;
    EXPECT_EQ(DamageCalculator::Resolve(w, a, 0, 0, 0, 1.1f, 0.5f).finalDamage, 13);  // 13.2
    a.criticalChance = 0.6f;
    DamageResult crit = DamageCalculator::Resolve(w, a, 0, 0, 0, 1.1f, 0.5f);
    EXPECT_TRUE(crit.isCritical);
    EXPECT_EQ(crit.finalDamage, 19);  // 19.8
}

TEST(CombatFormula, TheRecordsFeedTheFormulaWithTheSpreadDrawnFirst) {
    WeaponSO w;
    w.heavyAttackBasicDamage = 30;
    w.heavyAttackBasicImpulse = 20;
    AnimationSO so;
    so.atkType = AttackType::Red;
    so.addedImpulse = 4;
    engine::Random::Seed(9);
    float spread = engine::Random::Range(0.8f, 1.2f);
    float roll = engine::Random::Value();
    engine::Random::Seed(9);
    DamageResult r = DamageCalculator::CalculatDamage(w, so, 0, 0, 0);
    DamageResult expected =
        DamageCalculator::Resolve(w.AsBaseValues(), so.AsAttackValues(), 0, 0, 0, spread, roll);
    EXPECT_EQ(r.finalDamage, expected.finalDamage);
    EXPECT_EQ(r.finalImpulse, static_cast<int32_t>(spread * 24));
}

TEST_F(Hits, AContactDuringAnAttackHitsWithTheFullRecord) {
    moves["A1"]->addedShakeMagnitude = 0.3f;
    moves["A1"]->shakeDirection = {1, 0.5f};
    node->SetLocalScale({-1, 1, 1});  // facing left: the shake direction turns with the attacker
    blade->OnOverlapBegin(*dummyShape);
    ASSERT_EQ(dummy->hits.size(), 1u);
    const AtkInfo& a = dummy->hits[0];
    EXPECT_EQ(a.attackType, AttackType::Light);
    EXPECT_EQ(a.characterIndex, CharacterIndex::A);
    EXPECT_EQ(a.hitedDir, -1);  // equal x counts as right of the attacker
    EXPECT_GE(a.damage, 8);
    EXPECT_LE(a.damage, 12);
    EXPECT_EQ(a.parryDir, 0);
    EXPECT_FLOAT_EQ(a.cameraShakeMagnitude, 0.4f + 0.3f);
    EXPECT_FLOAT_EQ(a.cameraShakeDirection.x, -1);
    EXPECT_FLOAT_EQ(a.cameraShakeDirection.y, -0.5f);
    blade->overrideShakeMagnitude = -2;
    dummyNode->SetLocalPosition({node->WorldPosition().x - 3, 10, 0});
    blade->OnOverlapBegin(*dummyShape);
    ASSERT_EQ(dummy->hits.size(), 2u);
    EXPECT_FLOAT_EQ(dummy->hits[1].cameraShakeMagnitude, -2);
    EXPECT_EQ(dummy->hits[1].hitedDir, 1);
    EXPECT_EQ(HitLog::Instance().ThisFrame().size(), 2u);
    EXPECT_EQ(HitLog::Instance().ThisFrame()[0].receiver, "Dummy");
}

TEST_F(Hits, ContactsThatAreNoHits) {
    // Another collider of the player's own side.
    engine::Node* friendNode = engine.CreateNode("Friend");
    friendNode->SetTag("Player");
    auto* friendShape = friendNode->AddComponent<engine::BoxShape>();
    Dummy* friendDummy = friendNode->AddComponent<Dummy>();
    blade->OnOverlapBegin(*friendShape);
    EXPECT_TRUE(friendDummy->hits.empty());
    // Not an attack animation.
    player->PlayAnimation(player->idle_SO, 0);
    blade->OnOverlapBegin(*dummyShape);
    EXPECT_TRUE(dummy->hits.empty());
    // An invulnerable receiver: skipped before the formula draws anything.
    player->PlayAnimation(moves["A1"], 0);
    dummy->invulnerable = true;
    engine::Random::Seed(5);
    uint64_t first = engine::Random::NextBits();
    engine::Random::Seed(5);
    blade->OnOverlapBegin(*dummyShape);
    EXPECT_TRUE(dummy->hits.empty());
    EXPECT_EQ(engine::Random::NextBits(), first);
}

TEST_F(Hits, AnOpenVolumeHitsThroughThePhysicsStep) {
    dummyBlade->OnOverlapBegin(*node->Find<engine::CapsuleShape>());  // the enemy side reaches the player
    EXPECT_EQ(State(), PlayerState::HurtState);
    Seconds(0.1f);  // the hit-stop holds the physics steps
    player->SetInvulnerable(false);
    player->PlayAnimation(moves["A1"], 0);
    blade->GetNode().Find<engine::BoxShape>()->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(dummy->hits.size(), 1u);
    Frames(3);
    EXPECT_EQ(dummy->hits.size(), 1u);  // one entry, one hit
}

}  // namespace combat_test
