// A UI frame at 1280x720 in software: ten panels of 20 widgets (rounded buttons, fill bars, radial
// rings, sliders) and 20 labels, with the mouse moving over them so the router hit-tests each frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

std::string AssetRoot() {
    char* base = SDL_GetBasePath();  // the benchmark sits beside the build's assets
    // SDL's base path already ends in a separator, so the folder name is appended directly.
    // Without a base path the root is relative to the working directory.
    std::string root = base ? std::string(base) + "assets" : "assets";
    SDL_free(base);
    return root;
}

UIImage* AddImage(Node* parent, Vec2 at, Vec2 size, Color c) {
    Node* n = parent->CreateChild("Image");
    n->AddComponent<UIRect>()->sizeDelta = size;
    n->SetLocalPosition({at.x, at.y, 0});
    auto* img = n->AddComponent<UIImage>();
    img->color = c;
    return img;
}

// The 20 images of a panel are 10 buttons, 4 fills and 2 sliders of track, fill and handle (10 + 4
// + 6). The returned labels belong to their nodes, so the pointers are good only while the engine
// lives.
std::vector<UILabel*> BuildUI(Engine& e) {
    Node* root = e.CreateNode("Canvas");
    root->AddComponent<UICanvas>();
    std::vector<UILabel*> labels;
    for (int p = 0; p < 10; ++p) {
        Node* panel = root->CreateChild("Panel");
        panel->AddComponent<UIRect>()->sizeDelta = {360, 500};
        // Panels form two rows of five. Steps of 380 and 520 against a size of 360 by 500 leave
        // gaps of 20 both ways.
        panel->SetLocalPosition({-760.0f + (p % 5) * 380, p < 5 ? 260.0f : -260.0f, 0});
        panel->AddComponent<UIGroup>()->alpha = 0.9f;
        for (int b = 0; b < 10; ++b) {
            // Two columns at x = -85 and 85 and five rows from y = 200 down to 0; b / 2 is an
            // integer division, so b = 4 and b = 5 share the row at 100.
            UIImage* img = AddImage(panel, {(b % 2) * 170.0f - 85, 200.0f - (b / 2) * 50}, {160, 40},
                                    {0.3f, 0.5f, 0.8f, 1});
            img->shape = UIImageShape::RoundedRectangle;
            img->GetNode().AddComponent<UIButton>();
        }
        for (int f = 0; f < 4; ++f) {
            UIImage* img = AddImage(panel, {-120.0f + f * 80, -80}, {70, 70}, {0.8f, 0.3f, 0.3f, 1});
            img->fillMethod = f < 2 ? UIFillMethod::Horizontal : UIFillMethod::Radial;
            img->shape = f < 2 ? UIImageShape::Rectangle : UIImageShape::Ellipse;
            // The two bars are filled to 0.3 and 0.45, the two rings to 0.6 and 0.75, so none is
            // empty or full.
            img->SetFillAmount(0.3f + 0.15f * f);
        }
        for (int s = 0; s < 2; ++s) {
            UIImage* track = AddImage(panel, {0, -150.0f - s * 40}, {300, 16}, {0.3f, 0.3f, 0.3f, 1});
            auto* slider = track->GetNode().AddComponent<UISlider>();
            slider->fillRect = AddImage(&track->GetNode(), {}, {0, 0}, {0.9f, 0.4f, 0.2f, 1})->Find<UIRect>();
            UIImage* handle = AddImage(&track->GetNode(), {}, {20, 10}, {1, 1, 1, 1});
            handle->shape = UIImageShape::Ellipse;
            slider->handleRect = handle->Find<UIRect>();
            // The value is set last, when the slider already has both its fill and its handle.
            slider->SetValueWithoutNotify(0.5f);
        }
        for (int l = 0; l < 2; ++l) {
            Node* n = panel->CreateChild("Label");
            n->AddComponent<UIRect>()->sizeDelta = {340, 40};
            n->SetLocalPosition({0, l ? -230.0f : 240.0f, 0});
            auto* label = n->AddComponent<UILabel>();
            // All panels use the same two strings, so the 20 labels hold only two different texts
            // until a benchmark changes them.
            label->text = l ? "杀气 ShaQi 100/100" : "设置 Settings";
            label->fontSize = 28;
            label->alignment = UITextAlign::Center;
            labels.push_back(label);
        }
    }
    return labels;
}

void RunUI(benchmark::State& state, bool changingText, bool draw = true) {
    Engine e;
    engine::InstallSystems(e);
    RenderOptions o;
    o.backend = draw ? RenderBackend::Software : RenderBackend::None;
    o.width = 1280;
    o.height = 720;
    o.assetRoot = AssetRoot();
    auto* r = e.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(o));
    std::string error;
    if (!r->Init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<UILabel*> labels = BuildUI(e);
    auto& mouse = InputSystem::Get().Mouse();
    int frame = 0;
    auto step = [&] {
        ++frame;
        // The mouse moves 7 right and 3 down a frame and wraps at the edges. It is set before
        // RunFrame so that this frame sees the new position.
        mouse.SetPosition(float(frame * 7 % 1280), float(frame * 3 % 720));
        // Every label changes, but the numbers overlap from frame to frame: frame 100 shows 100 to
        // 119 and frame 101 shows 101 to 120, so just one string is new each time.
        if (changingText)
            for (size_t i = 0; i < labels.size(); ++i) labels[i]->text = "杀气 " + std::to_string(frame + i);
        e.RunFrame(1.0f / 120.0f);
    };
    // These frames keep the first layout and the first use of each static text out of the timing.
    for (int i = 0; i < 30; ++i) step();
    for (auto _ : state) step();
    state.counters["texts"] = double(UISystem::Get().CachedTextCount());
}

void BM_UIFrame200Widgets20Labels(benchmark::State& state) {
    RunUI(state, false);
}
void BM_UIFrameLabelsChangeEveryFrame(benchmark::State& state) {
    RunUI(state, true);
}
// Layout, hit tests and navigation alone: what the UI costs before any pixel is drawn.
void BM_UIFrameWithoutDrawing(benchmark::State& state) {
    RunUI(state, false, false);
}

}  // namespace

BENCHMARK(BM_UIFrame200Widgets20Labels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIFrameLabelsChangeEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIFrameWithoutDrawing)->Unit(benchmark::kMillisecond);
