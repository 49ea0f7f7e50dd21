#pragma once
// A software screen of 960x540 (half the reference resolution, so one canvas unit is half a pixel)
// with one overlay canvas, helpers to build widgets, drive the mouse and read pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "support/TestEngine.h"

namespace uitest {

using namespace engine;

constexpr float kDt = 1.0f / 120.0f;
constexpr int kW = 960, kH = 540;

class UI : public testing::Test {
protected:
    void SetUp() override {
        RenderOptions o;
        o.backend = RenderBackend::Software;
        o.width = kW;
        o.height = kH;
        o.assetRoot = SHAQI_TEST_ASSETS;
        render = engine.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(o));
        std::string error;
        ASSERT_TRUE(render->Init(error)) << error;
        canvasNode = engine.CreateNode("Canvas");
        canvas = canvasNode->AddComponent<UICanvas>();
    }

    // A rectangle centred at `at` (canvas units from the screen centre, y up).
    Node* Box(Node* parent, const std::string& name, Vec2 at, Vec2 size) {
        Node* n = (parent ? parent : canvasNode)->CreateChild(name);
        auto* r = n->AddComponent<UIRect>();
        r->sizeDelta = size;
        n->SetLocalPosition({at.x, at.y, 0});
        return n;
    }
    UIImage* Image(Node* parent, const std::string& name, Vec2 at, Vec2 size, Color c) {
        auto* img = Box(parent, name, at, size)->AddComponent<UIImage>();
        img->color = c;
        return img;
    }
    UIButton* Button(Node* parent, const std::string& name, Vec2 at, Vec2 size, int* clicks) {
        UIImage* img = Image(parent, name, at, size, {0.3f, 0.5f, 0.8f, 1});
        auto* b = img->GetNode().AddComponent<UIButton>();
        if (clicks) b->onClick.Add(Callback<void()>::Lambda([clicks] { ++*clicks; }));
        return b;
    }

    // Canvas units to screen pixels on this screen.
    static Vec2 Screen(Vec2 canvasAt) { return {kW / 2 + canvasAt.x * 0.5f, kH / 2 - canvasAt.y * 0.5f}; }

    InputSystem& Input() { return InputSystem::Get(); }
    void MouseTo(Vec2 screen) { Input().Mouse().SetPosition(screen.x, screen.y); }
    void MouseButton(bool down) { Input().Mouse().SetButton("leftButton", down); }
    void MouseClick(Vec2 screen) {
        MouseTo(screen);
        Frame();
        MouseButton(true);
        Frame();
        MouseButton(false);
        Frame();
    }
    void Key(const std::string& key) {
        Input().Keyboard().SetKey(key, true);
        Frame();
        Input().Keyboard().SetKey(key, false);
        Frame();
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    Color32 Px(Vec2 p) { return render->PixelAt(int(p.x), int(p.y)); }

    TestEngine engine;
    RenderSystem* render = nullptr;
    Node* canvasNode = nullptr;
    UICanvas* canvas = nullptr;
};

}  // namespace uitest
