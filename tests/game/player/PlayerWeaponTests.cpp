/*
 * Checks how the player draws, switches and sheathes weapons, and how the moves in use change with
 * the weapon held. The player methods act on the shared weapon component, which remembers both the
 * current and the last set, and the results are read back at once without running a frame. The
 * final test checks what the player writes into a trace line.
 */
#include "PlayerFixture.h"

#include "engine/automation/Trace.h"

namespace player_test {

TEST_F(Player, SwitchingDrawsTheLastWeaponThenTogglesBetweenTheTwo) {
    MakePlayer();
    Frames(2);
    // Building the player may already have reported an icon; the list compared below must hold the
    // three switches alone.
    heard.icons.clear();
    player->SwitchWeapon();
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);
    EXPECT_EQ(weapon->lastWeaponSO, weapon->stand_SO);
    player->SwitchWeapon();  // just drawn: the other weapon comes next
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_2_SO);
    EXPECT_EQ(player->idle_SO, records["W2Idle"]);
    player->SwitchWeapon();
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);
    EXPECT_EQ(heard.icons,
              (std::vector<WeaponState>{WeaponState::Weapon1, WeaponState::Weapon2, WeaponState::Weapon1}));
    // The sound list is not cleared, so only this name is counted.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SwitchWeapon"), 3);
    player->UnequipWeapon();
    // Weapon 1 was in hand when the player sheathed, so it comes back and not weapon 2.
    player->EquipWeapon();  // draws the one held last
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);
}

TEST_F(Player, ASetWithoutGuardMovesBorrowsThemFromTheSetHeldBefore) {
    MakePlayer();
    Frames(2);
    player->EquipWeapon();
    EXPECT_EQ(player->parry_duration_SO, records["W1Parry"]);
    player->UnequipWeapon();  // the stand set has none of its own
    EXPECT_EQ(player->idle_SO, records["Idle"]);
    // The idle move changed with the set while the parry move stayed, so the borrowing works move
    // by move.
    EXPECT_EQ(player->parry_duration_SO, records["W1Parry"]);
}

TEST_F(Player, FinishingTheTutorialSheathesAndIdles) {
    MakePlayer();
    Frames(2);
    player->EquipWeapon();
    // Walking with a weapon drawn makes both effects of the event visible: the sheathing and the
    // return to idle.
    Key("d", true);
    Frames(3);
    EventCenter::Instance().EventTrigger(Events::TeachFinished);
    EXPECT_EQ(weapon->currentWeaponSO, weapon->stand_SO);
    EXPECT_EQ(State(), PlayerState::IdleState);
    Key("d", false);
}

TEST_F(Player, TheTraceSectionShowsTheListedKeys) {
    game::Player::AddTraceSection();
    game::Player::AddTraceSection();  // once only
    MakePlayer();
    Frames(2);
    auto line = engine::Trace::FrameLine(engine);
    ASSERT_TRUE(line.contains("player"));
    const auto& p = line["player"];
    for (const char* key : {"state",      "x",          "y",           "vx",           "vy",
                            "faceDir",    "scaleX",     "inputX",      "grounded",     "hp",
                            "maxHp",      "weapon",     "shaqi",       "invulnerable", "canSwitchState",
                            "anim",       "clip",       "comboString", "comboCount",   "inputCount",
                            "parryTimer", "isParrying", "enemyBreak",  "attackType",   "lightIntensity"})
        EXPECT_TRUE(p.contains(key)) << key;
    // With the 25 names above all found, a size of 25 rules out further keys, including any from
    // the second registration.
    EXPECT_EQ(p.size(), 25u);
    // A value that does not apply is written as null and its key is kept, so readers of a trace
    // can count on the same set of keys.
    EXPECT_TRUE(p["attackType"].is_null());      // idle is no attack
    EXPECT_TRUE(p["lightIntensity"].is_null());  // this player carries no light
    EXPECT_EQ(p["state"], "IdleState");
    EXPECT_EQ(p["weapon"], "Stand");
    EXPECT_EQ(p["shaqi"]["Weapon2"], 100);
    EXPECT_EQ(p["clip"], "Idle");
    EXPECT_EQ(p["anim"], "");  // records made in code have no path
}

}  // namespace player_test
