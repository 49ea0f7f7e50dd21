/*
 * Sets up a test engine with a software render system installed in it, then lets tests add camera
 * and sprite nodes, run frames and compare pixels within a tolerance. The order is scene first,
 * then Frame, then Px, since pixels are read back from the render system held in `render`. SetUp
 * has already opened a 320 by 180 screen when a test body starts.
 */
#pragma once
// A software renderer on a small screen, with helpers to build scenes and read pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineStrip.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/Sprite.h"
#include "engine/render/Trail.h"
#include "support/TestEngine.h"

namespace rendertest {

using namespace engine;

constexpr float kDt = 1.0f / 120.0f;

class Render : public testing::Test {
protected:
    void SetUp() override { Open(320, 180); }

    void Open(int w, int h) {
        RenderOptions o;
        o.backend = RenderBackend::Software;
        o.width = w;
        o.height = h;
        o.assetRoot = SHAQI_TEST_ASSETS;
        render = engine.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(o));
        std::string error;
        // A failure here returns from Open alone. During SetUp googletest then skips the test
        // body.
        ASSERT_TRUE(render->Init(error)) << error;
    }

    // A half height of 5 covers 10 world units from top to bottom, which is 18 pixels per unit on
    // a screen 180 high.
    Camera* MakeCamera(Vec2 at = {0, 0}, float halfHeight = 5, Color bg = {0, 0, 0, 1}) {
        Node* n = engine.CreateNode("Camera");
        n->SetLocalPosition({at.x, at.y, -10});
        auto* c = n->AddComponent<Camera>();
        c->orthographicSize = halfHeight;
        c->backgroundColor = bg;
        return c;
    }

    Sprite* MakeSprite(const std::string& name, Vec2 at, Vec2 size, Color color, Node* parent = nullptr) {
        Node* n = parent ? parent->CreateChild(name) : engine.CreateNode(name);
        n->SetLocalPosition({at.x, at.y, 0});
        auto* s = n->AddComponent<Sprite>();
        s->size = size;
        s->color = color;
        return s;
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }

    Color32 Px(int x, int y) { return render->PixelAt(x, y); }

    TestEngine engine;
    RenderSystem* render = nullptr;
};

// Compares red, green and blue separately and leaves alpha out. With a tolerance of 3, 252 matches
// 255 and 251 does not.
inline testing::AssertionResult Near(Color32 got, int r, int g, int b, int tol = 3) {
    if (std::abs(got.r - r) <= tol && std::abs(got.g - g) <= tol && std::abs(got.b - b) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                       << ") is not (" << r << ", " << g << ", " << b << ") within " << tol;
}

}  // namespace rendertest
