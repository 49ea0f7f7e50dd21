// The attack state: the chain string, the lock-out, buffer and combo windows, ShaQi for heavies,
// the chain's cap, leaving an attack, and the weapon switch.
#include "CombatFixture.h"

namespace combat_test {

class Combo : public CombatWorld {
protected:
    // Two frames run after the fighter is made, so a test starts from a fighter that has already
    // been updated.
    void SetUp() override {
        CombatWorld::SetUp();
        MakeFighter();
        Frames(2);
    }
    // Presses light or heavy `seconds` into the clip `clip` (once it shows).
    void PressAt(const std::string& clip, float seconds, AttackType type) {
        // The wait covers both the clip and the time inside it, so a press is measured from the
        // start of its own clip and not from the press before.
        UntilClip(clip, seconds);
        if (type == AttackType::Light)
            player->LightAttack();
        else
            player->HeavyAttack();
    }
    std::vector<std::string> Played(float seconds) {
        std::vector<std::string> out;
        // At 120 frames a second, 0.8 s gives 96 samples. A clip is added only when it differs
        // from the last entry, so one held for many frames appears once, and one that comes back
        // after another appears again.
        for (int i = 0; i < static_cast<int>(seconds * 120); ++i) {
            Frames(1);
            if (out.empty() || out.back() != Clip()) out.push_back(Clip());
        }
        return out;
    }
};

TEST_F(Combo, ThreeLightsInTheBufferWindowsPlayTheChain) {
    player->LightAttack();
    // Checked before any frame runs: the press itself changes the state.
    EXPECT_EQ(State(), PlayerState::AttackState);
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);  // an unarmed attack draws the weapon
    EXPECT_EQ(GameManager::Instance().attackingCharacters, std::vector<CharacterIndex>{CharacterIndex::A});
    PressAt("A1", 0.2f, AttackType::Light);
    UntilClip("A2");
    PressAt("A2", 0.2f, AttackType::Light);
    UntilClip("A3");
    // The string gets one digit per attack, 0 for a light and 1 for a heavy.
    EXPECT_EQ(player->comboString, "000");
    // The count starts from zero, so the third attack reads 2 while the string already has three
    // digits.
    EXPECT_EQ(player->comboCount, 2);
    // A3 is in the list while it is still playing, so a move is recorded when it starts and not
    // when it ends.
    EXPECT_EQ(player->exitedAnimationSOs, (std::vector<SO>{moves["A1"], moves["A2"], moves["A3"]}));
    // Left alone, the third attack plays out and the chain is cleared with the state.
    Until([&] { return State() == PlayerState::IdleState; });
    EXPECT_EQ(animation->currentAnimationSO, player->idle_SO);
    EXPECT_EQ(player->comboString, "");
    EXPECT_TRUE(player->exitedAnimationSOs.empty());
    EXPECT_TRUE(GameManager::Instance().attackingCharacters.empty());
}

TEST_F(Combo, AnInputInTheFirstFifteenHundredthsIsLost) {
    player->LightAttack();
    // 0.05 s is before the 0.15 s from which input counts. The press is not kept for later: A1
    // plays out and the player goes idle.
    PressAt("A1", 0.05f, AttackType::Light);
    std::vector<std::string> played = Played(0.8f);
    EXPECT_EQ(std::count(played.begin(), played.end(), "A2"), 0);
    EXPECT_EQ(State(), PlayerState::IdleState);
}

TEST_F(Combo, LightThenHeavySwitchesToTheComboSharingTheBeginning) {
    player->LightAttack();
    // Read after the opening light, so the difference below holds only what the heavy follow-up
    // takes.
    float before = ShaQi(weapon->weapon_1_SO);
    PressAt("A1", 0.2f, AttackType::Heavy);
    UntilClip("H2");
    EXPECT_EQ(Clip(), "H2");  // element 1 of "0111", not of "0000" listed first
    EXPECT_EQ(player->comboString, "01");
    EXPECT_NEAR(before - ShaQi(weapon->weapon_1_SO), 10, 1e-3);
    EXPECT_LT(weapon->weapon_1_SO->recoverShaQiTimer, 0.1f);  // regeneration paused
}

TEST_F(Combo, AHeavyFollowUpWithoutEnoughShaQiEndsTheChain) {
    player->LightAttack();
    weapon->weapon_1_SO->currentShaQi = 5;  // H2 costs 10
    PressAt("A1", 0.2f, AttackType::Heavy);
    std::vector<std::string> played = Played(0.6f);
    EXPECT_EQ(std::count(played.begin(), played.end(), "H2"), 0);
    EXPECT_EQ(State(), PlayerState::IdleState);
    // A lower bound and not an equality, because the gauge may regenerate while the frames run;
    // what matters is that the refused heavy took nothing from the 5.
    EXPECT_GE(ShaQi(weapon->weapon_1_SO), 5);
}

TEST_F(Combo, AHeavyOpenerWithoutEnoughShaQiDoesNothing) {
    player->EquipWeapon();
    // The heavy opener costs 15, so 12 is too little and must stay untouched.
    weapon->weapon_1_SO->currentShaQi = 12;
    player->HeavyAttack();
    EXPECT_EQ(State(), PlayerState::IdleState);
    EXPECT_FLOAT_EQ(ShaQi(weapon->weapon_1_SO), 12);
    EXPECT_EQ(player->comboString, "");
    // A quarter of a second more shows that the refused press was not buffered to fire later.
    Frames(30);
    EXPECT_EQ(State(), PlayerState::IdleState);
    // With the cost in hand the same input opens the heavy combo.
    weapon->weapon_1_SO->currentShaQi = 15;
    player->HeavyAttack();
    EXPECT_EQ(State(), PlayerState::AttackState);
    EXPECT_EQ(Clip(), "H1");
    EXPECT_NEAR(ShaQi(weapon->weapon_1_SO), 0.1f, 1e-4);  // the gauge never falls below 0.1
}

TEST_F(Combo, ASeventhAttackNeverStarts) {
    player->LightAttack();
    // The presses in A1 to A5 bring A2 to A6. The sixth press, made during A6, is the one that
    // asks for a seventh attack.
    for (int i = 1; i <= 6; ++i) PressAt("A" + std::to_string(i), 0.2f, AttackType::Light);
    UntilClip("A6");
    EXPECT_EQ(player->exitedAnimationSOs.size(), 6u);
    std::vector<std::string> played = Played(0.8f);
    EXPECT_EQ(std::count(played.begin(), played.end(), "A7"), 0);
    EXPECT_EQ(State(), PlayerState::IdleState);
}

TEST_F(Combo, AfterTheComboPointThePlayerCanWalkAway) {
    player->LightAttack();
    UntilClip("A1", 0.2f);
    // The key stays down across both checks, so the only thing that changes between them is the
    // time in the clip: 0.2 s is too early to leave, 0.32 s is late enough.
    Key("d", true);
    Frames(1);
    EXPECT_EQ(State(), PlayerState::AttackState);  // still in the buffer window
    UntilClip("A1", 0.32f);
    Frames(1);
    EXPECT_EQ(State(), PlayerState::MoveState);
    EXPECT_TRUE(player->exitedAnimationSOs.empty());
    EXPECT_EQ(player->comboString, "");
    EXPECT_TRUE(GameManager::Instance().attackingCharacters.empty());
    Key("d", false);
}

TEST_F(Combo, TheSameTypeAfterTheFirstComboPointStartsNothingTheOtherStartsAChain) {
    player->LightAttack();
    // At 0.4 s the combo point has passed, so this light can no longer continue the chain, and it
    // does not open a new one either.
    PressAt("A1", 0.4f, AttackType::Light);
    std::vector<std::string> played = Played(0.5f);
    EXPECT_EQ(animation->currentAnimationSO, player->idle_SO);
    EXPECT_EQ(std::count(played.begin(), played.end(), "A2"), 0);
    EXPECT_EQ(State(), PlayerState::IdleState);

    player->LightAttack();
    PressAt("A1", 0.4f, AttackType::Heavy);
    UntilClip("H1");
    EXPECT_EQ(Clip(), "H1");
    // The string is "1" and not "01": the heavy opened a fresh chain, and A1 is gone from the list
    // of played moves too.
    EXPECT_EQ(player->comboString, "1");
    EXPECT_EQ(player->exitedAnimationSOs, std::vector<SO>{moves["H1"]});
}

TEST_F(Combo, SwitchingWeaponsDuringAnAttackOpensWithTheNewWeaponsFirstLight) {
    player->LightAttack();
    UntilClip("A1", 0.1f);
    player->SwitchMeleeWeapon();  // refused while the attack cannot be left
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);
    UntilClip("A1", 0.35f);
    // No attack button follows the switch. Past the combo point the switch itself starts B1, and
    // the chain restarts at "0".
    player->SwitchMeleeWeapon();
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_2_SO);
    EXPECT_EQ(Clip(), "B1");
    EXPECT_EQ(State(), PlayerState::AttackState);
    EXPECT_EQ(player->comboString, "0");
}

TEST_F(Combo, TheButtonsReachTheHandlers) {
    Press("j");
    EXPECT_EQ(State(), PlayerState::AttackState);
    EXPECT_EQ(Clip(), "A1");
    // Waiting for idle makes the heavy below an opener, H1. Pressed during A1 it could count as a
    // follow-up, H2.
    Until([&] { return State() == PlayerState::IdleState; });
    weapon->weapon_1_SO->currentShaQi = 100;
    Press("k");
    EXPECT_EQ(Clip(), "H1");
}

TEST_F(Combo, ABrokenEnemyGuardCutsAFollowUpIntoTheBufferWindow) {
    player->LightAttack();
    UntilClip("A1", 0.2f);
    // The event only raises the flag. The attack state uses it up on the next frame, which is why
    // the flag is checked on both sides of that frame.
    EventCenter::Instance().EventTrigger(Events::EnemyShaQiBreak);
    EXPECT_TRUE(player->enemyBreak);
    Frames(1);
    EXPECT_FALSE(player->enemyBreak);
    EXPECT_EQ(Clip(), "Insert");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "BreakShaQi"), 1);
}

}  // namespace combat_test
