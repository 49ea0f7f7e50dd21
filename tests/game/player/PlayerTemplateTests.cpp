/*
 * Builds a player and a camera rig from content files written to a temporary folder, and checks
 * that fields, records and links between components reach the live objects. The files must be in
 * place before the resources are installed, and the node with the MonoController before the first
 * template is built, because loads run on it. The engine lives in an inner block, so it is gone
 * before the folder is deleted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/General/LogicRootFollow.h"
#include "game/Scripts/General/PhysicsCheck.h"
#include "game/Scripts/General/TargetDetect.h"
#include "game/Scripts/General/WallDetect.h"
#include "game/Scripts/Manager/MonoController.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerWeapon.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "support/GameTestEngine.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// The player's components as the content files place them: every authored field by name.
TEST(PlayerTemplate, BuildsWithEveryAuthoredField) {
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path root = fs::path(testing::TempDir()) / ("shaqi_player_template_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Takes the path without its extension, the same form in which the records refer to one
    // another. The parent folders are created first because an ofstream does not make them.
    auto write = [&](const std::string& path, const std::string& text) {
        fs::path f = root / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    };
    write("Moves/Idle", R"({"record": "AnimationSO", "fields": {"overrideAnimTag": "Idle"}})");
    // The stand set names its idle move by path, and that move is expected to end up as the
    // player's own idle_SO.
    write("Weapons/Stand",
          R"({"record": "WeaponSO", "fields": {"weaponState": "Stand", "idle_SO": "Moves/Idle"}})");
    // The maximum of 80 is an authored value that the test looks for again in currentShaQi.
    write("Weapons/Sword", R"({"record": "WeaponSO", "fields": {"weaponState": "Weapon1", "maxShaQi": 80}})");
    // Both weapon slots name the same sword record. The Player entry lists numbers, flags and a
    // material but none of its sibling components, which it has to find for itself.
    write("Character/Player", R"({
      "name": "Player", "tag": "Player", "layer": 8,
      "components": [
        {"type": "PlayerAnimation"},
        {"type": "Body", "fields": {"mass": 1}},
        {"type": "CapsuleShape", "fields": {"radius": 4, "height": 20}},
        {"type": "PhysicsCheck", "fields": {"offset": [0, -10, 0], "radius": 1, "targetLayers": 1024}},
        {"type": "AlphaController", "fields": {"includeInactive": false}},
        {"type": "PlayerWeapon", "fields": {"stand_SO": "Weapons/Stand", "weapon_1_SO": "Weapons/Sword",
                                            "weapon_2_SO": "Weapons/Sword"}},
        {"type": "Player", "fields": {"currentCharacterIndex": "A", "moveSpeed": 50, "runSpeed": 120,
          "walkSpeed": 30, "acceleration": 600, "decceleration": 900, "normalGravityScale": 1.5,
          "airSpeedMultiplier": 0.5, "maxHP": 120, "shaQiRecoverSpeed": 12, "rotateAccel": 8,
          "turnSpeedThreshold": 0.7, "enterRunDuration": 1.2, "jumpForce": 70, "canHeal": true,
          "healthRecoverSpeed": 90, "deadRoutineDuration": 2, "parrySuccessConsumption": 15,
          "perfectParryDuration": 0.2, "shadowTransitionDuration": 0.5, "shadowTransitionDistance": 15,
          "blurMaterial": "Player/Blur", "blurMultiplier": 0.03}}
      ],
      "children": [
        {"name": "Range", "components": [{"type": "BoxShape", "fields": {"size": [60, 20], "sensor": true}},
                                         {"type": "TargetDetect", "fields": {"player": ""}}]},
        {"name": "Walls", "components": [{"type": "WallDetect", "fields": {"father": "", "radius": 1,
          "leftWallOffset": [-5, 0, 0], "rightWallOffset": [5, 0, 0], "targetLayers": 2048}}]}
      ]})");
    // The rig is a template of its own and is not linked to the player, so its controller is
    // reached through CameraController::Instance().
    write("Camera/Rig", R"({"name": "Rig", "components": [
        {"type": "CameraController", "fields": {"cameraMoveSpeed": 5, "hitStopTimeScale": 0.1,
                                                "shakeCurve": {"keys": [[0, 1], [1, 0]], "ease": true}}},
        {"type": "CameraShake", "fields": {"duration": 0.4}},
        {"type": "FixedAspectRatioCamera", "fields": {"targetAspect": 1.6}},
        {"type": "LogicRootFollow"}]})");
    // The player fills its gauges once its HUD is shown.
    fs::create_directories(fs::path(root) / "UI/Panel");
    for (const char* f : {"UI/Canvas.json", "UI/EventSystem.json", "UI/Panel/PlayerPanel.json"})
        fs::copy_file(fs::path(SHAQI_TEST_ASSETS) / f, fs::path(root) / f);
    // Clearing here means that an error found in the log below was raised by this setup and not by
    // an earlier test.
    engine::Log::ClearCaptured();
    {
        GameTestEngine e;
        // Registered here because the frame line read at the end must have a "player" part.
        Player::AddTraceSection();
        engine::Resources::Install(e, root);
        e.CreateNode("Hooks")->AddComponent<MonoController>();  // loads run on it
        engine::Node* node = engine::Resources::Get().Instantiate("Character/Player");
        ASSERT_TRUE(node);
        ASSERT_TRUE(engine::Resources::Get().Instantiate("Camera/Rig"));
        // The log is read before the fields, so a problem met while building is reported with its
        // own text and not just as a wrong value later.
        for (auto& entry : engine::Log::Captured())
            EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.text;
        auto* p = node->Find<Player>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->maxHP, 120);
        EXPECT_EQ(p->normalGravityScale, 1.5f);
        EXPECT_EQ(p->jumpForce, 70);
        EXPECT_EQ(p->blurMaterial, engine::Materials::Find("Player/Blur"));
        // No frame has run yet, so these links must already be set when Instantiate returns.
        EXPECT_TRUE(p->rb && p->physicsCheck && p->alphaController && p->playerAnimation && p->playerWeapon);
        // The sensor sits on a child node, yet its player must be the root of the template.
        EXPECT_EQ(node->FindByPath("Range")->Find<TargetDetect>()->player, node);
        EXPECT_FLOAT_EQ(CameraController::Instance()->hitStopTimeScale, 0.1f);
        // The gauges are not full straight after building; these frames give the HUD time to show,
        // after which HP stands at maxHP and the weapon at its maxShaQi.
        for (int i = 0; i < 5; ++i) e.RunFrame(1.0f / 120.0f);
        EXPECT_EQ(p->currentHP, 120);
        EXPECT_EQ(p->playerWeapon->weapon_1_SO->currentShaQi, 80);
        // Compares the record objects, so loading the path again must give the record the player
        // already holds, not a second copy.
        EXPECT_EQ(p->idle_SO, engine::Resources::Get().LoadRecord<AnimationSO>("Moves/Idle"));
        EXPECT_EQ(engine::Resources::Get().RecordPath(p->idle_SO.get()), "Moves/Idle");  // what traces show
        EXPECT_EQ(engine::Trace::FrameLine(e)["player"]["state"], "FallState");          // no ground here
    }
    // Runs after the block above has closed, when the engine no longer uses the files.
    fs::remove_all(root);
}

}  // namespace
