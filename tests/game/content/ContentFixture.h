#pragma once
// The game installed on the built assets with an empty scene, and a live copy of one fighter's
// template: what the content suites read the generated data through.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/ClipLibrary.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/resources/Resources.h"
#include "game/Game.h"
#include "support/GameTestEngine.h"

namespace content_test {

struct FighterContent : testing::Test {
    GameTestEngine engine;
    engine::AnimationPlayer* anim = nullptr;

    // Loads the template at `path` into the scene `scene`; `fighter` is the node at `below` under
    // the template's root (the root itself when empty), and `anim` its animation player.
    void LoadFighter(const char* scene, const char* path, const std::string& below, engine::Node*& fighter) {
        engine::ClipLibrary::SetRoot(SHAQI_TEST_ASSETS);
        engine::Audio::SetResourceRoot(SHAQI_TEST_ASSETS);
        game::GameOptions o;
        o.assetsDir = SHAQI_TEST_ASSETS;
        o.headless = true;
        ASSERT_TRUE(game::Install(engine, o));
        engine.Scenes().CreateEmpty(scene);
        engine::Node* root = engine::Resources::Get().Instantiate(path);
        ASSERT_TRUE(root) << path;
        fighter = below.empty() ? root : root->FindByPath(below);
        ASSERT_TRUE(fighter) << path << ": no " << below;
        anim = fighter->Find<engine::AnimationPlayer>();
        ASSERT_TRUE(anim) << path << " has no animation player";
    }
};

}  // namespace content_test
