// Wherever the fight camera goes, the level fills its view: the floor runs along the whole of the
// view's bottom edge and every backdrop layer spans its width, so no view shows past the level's
// end. The camera goes furthest with the player against a wall, facing it with no foe (the camera
// then leads it by the look-ahead), and a hit's shake takes it a little further.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Layers.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Shape.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "game/Game.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/ParallaxLayer.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Player/Player.h"
#include "support/GameTestEngine.h"

namespace {

constexpr float kDt = 1.0f / 120.0f;
// Past the farthest a hit's shake moves the view.
constexpr float kShake = 1.5f;

struct Box {
    float x0, x1, y0, y1;
    bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class LevelViews : public testing::Test {
protected:
    void SetUp() override {
        engine::Audio::SetResourceRoot(SHAQI_TEST_ASSETS);
        game::GameOptions o;
        o.assetsDir = SHAQI_TEST_ASSETS;
        o.headless = true;
        ASSERT_TRUE(game::Install(engine, o));
    }
    void Load(const char* scene) {
        walls.clear();
        solid.clear();
        ASSERT_TRUE(engine.Scenes().Load(scene));
        Frames(2);
        s = engine.Scenes().Active();
        player = s->FindFirst<game::Player>();
        camera = s->FindFirst<engine::Camera>();
        controller = s->FindFirst<game::CameraController>();
        ASSERT_TRUE(player && camera && controller);
        // No foe: nothing holds the camera back from leading the player.
        for (auto* m : s->FindAll<game::Minion>()) engine::Object::Destroy(&m->GetNode());
        Frames(1);
        for (auto* shape : s->FindAll<engine::BoxShape>()) {
            const std::string layer = engine::Layers::LayerToName(shape->GetNode().Layer());
            if (shape->sensor || (layer != "Ground" && layer != "Wall")) continue;
            const engine::Bounds b = shape->GetBounds();
            (layer == "Wall" ? walls : solid).push_back({b.Min().x, b.Max().x, b.Min().y, b.Max().y});
        }
        solid.insert(solid.end(), walls.begin(), walls.end());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    // The top of the floor at x (the highest ground box there).
    float FloorAt(float x) const {
        float top = -std::numeric_limits<float>::infinity();
        for (const Box& b : solid)
            if (x >= b.x0 && x <= b.x1) top = std::max(top, b.y1);
        return top;
    }
    // Puts the player beside a wall's inner face and walks it in; the camera settles leading it.
    void AgainstTheWall(const Box& wall, float startX) {
        const bool right = wall.x0 > startX;
        const float x = right ? wall.x0 - 6 : wall.x1 + 6;
        const float lift = player->GetNode().WorldPosition().y - FloorAt(player->GetNode().WorldPosition().x);
        player->GetNode().SetWorldPosition({x, FloorAt(x) + lift, 0});
        auto& keys = engine.GetSystem<engine::InputSystem>()->Keyboard();
        keys.SetKey(right ? "d" : "a", true);
        Frames(180);
        keys.SetKey(right ? "d" : "a", false);
        Frames(240);
    }
    // Whether the view centred at `at` is filled: the floor under its whole bottom edge, and each
    // backdrop layer across its whole width.
    void ExpectFilled(engine::Vec2 at, const std::string& where) {
        controller->SetEnabled(false);
        camera->GetNode().SetWorldPosition({at.x, at.y, -10});
        Frames(1);  // the backdrop layers follow the camera
        const float halfH = camera->orthographicSize,
                    halfW = halfH * game::CameraController::kLetterboxAspect;
        const float left = at.x - halfW, right = at.x + halfW, bottom = at.y - halfH;
        std::vector<float> bare;  // points of the bottom edge with no floor under them
        for (int i = 0; i <= 64; ++i) {
            const float x = left + (right - left) * float(i) / 64;
            if (std::none_of(solid.begin(), solid.end(),
                             [&](const Box& b) { return b.Contains(x, bottom + 0.01f); }))
                bare.push_back(x);
        }
        EXPECT_TRUE(bare.empty()) << where << ": nothing under the view's bottom edge from x " << bare.front()
                                  << " to " << bare.back();
        for (auto* layer : s->FindAll<game::ParallaxLayer>()) {
            float x0 = std::numeric_limits<float>::infinity(), x1 = -x0;
            engine::DrawList list;
            for (auto* sprite : layer->GetNode().FindAllInChildren<engine::Sprite>()) {
                list.Clear();
                sprite->Submit(list);
                for (auto& v : list.vertices) x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
            }
            if (x0 > x1) continue;  // no shapes (the embers)
            EXPECT_LE(x0, left) << where << ": the backdrop layer " << layer->GetNode().Name()
                                << " ends in view";
            EXPECT_GE(x1, right) << where << ": the backdrop layer " << layer->GetNode().Name()
                                 << " ends in view";
        }
        controller->SetEnabled(true);
    }

    GameTestEngine engine;
    engine::Scene* s = nullptr;
    game::Player* player = nullptr;
    engine::Camera* camera = nullptr;
    game::CameraController* controller = nullptr;
    std::vector<Box> walls, solid;
};

TEST_F(LevelViews, EveryViewTheFightCameraCanTakeIsFilledByTheLevel) {
    for (const char* scene : {"TeachModeScene", "EndlessModeScene"}) {
        SCOPED_TRACE(scene);
        Load(scene);
        ASSERT_FALSE(walls.empty());
        const float startX = player->GetNode().WorldPosition().x;
        ExpectFilled(camera->GetNode().WorldPosition().xy(), "at the start");
        for (const Box& wall : walls) {
            AgainstTheWall(wall, startX);
            ASSERT_EQ(controller->lookTargets.size(), 1u);
            const engine::Vec2 at = camera->GetNode().WorldPosition().xy();
            const std::string where = "against the wall at x " + std::to_string(int(wall.x0));
            EXPECT_GT(std::fabs(at.x - player->GetNode().WorldPosition().x), 15) << where << ": no lead";
            for (engine::Vec2 shake : {engine::Vec2{kShake, kShake}, engine::Vec2{kShake, -kShake},
                                       engine::Vec2{-kShake, kShake}, engine::Vec2{-kShake, -kShake}})
                ExpectFilled(at + shake, where);
        }
    }
}

}  // namespace
