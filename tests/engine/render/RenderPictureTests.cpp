// Pictures drawn by the software backend, checked pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/Canvas.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayers.h"

using namespace rendertest;

TEST_F(Render, RedSquareAtCameraCentreLandsAtScreenCentre) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{320, 180}, Case{200, 300}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        render->Resize(c.w, c.h);
        Camera* cam = MakeCamera({10, -3}, 5, {0, 0, 1, 1});
        Sprite* red = MakeSprite("Red", {10, -3}, {1, 1}, {1, 0, 0, 1});
        Sprite* off = MakeSprite("Green", {12, -2}, {0.5f, 0.5f}, {0, 1, 0, 1});
        Frame();
        float ppu = c.h / 10.0f;
        EXPECT_TRUE(Near(Px(c.w / 2, c.h / 2), 255, 0, 0));
        EXPECT_TRUE(
            Near(Px(c.w / 2 + int(ppu * 0.5f) + 2, c.h / 2), 0, 0, 255));  // just past the square's edge
        // World x grows to the right, world y upwards.
        Vec2 g = cam->WorldToScreen({12, -2, 0});
        EXPECT_NEAR(g.x, c.w / 2 + 2 * ppu, 0.01f);
        EXPECT_NEAR(g.y, c.h / 2 - 1 * ppu, 0.01f);
        EXPECT_TRUE(Near(Px(int(g.x), int(g.y)), 0, 255, 0));
        Vec3 back = cam->ScreenToWorld(g);
        EXPECT_NEAR(back.x, 12, 1e-4f);
        EXPECT_NEAR(back.y, -2, 1e-4f);
        Object::Destroy(&cam->GetNode());
        Object::Destroy(&red->GetNode());
        Object::Destroy(&off->GetNode());
        Frame();
    }
}

TEST_F(Render, NarrowViewportLeavesBlackBarsAtTheSides) {
    Camera* cam = MakeCamera({0, 0}, 5, {0, 0, 1, 1});
    // A 4:3 picture on a 16:9 screen: 1/8 of the width is bar on each side.
    cam->rect = {0.125f, 0, 0.75f, 1};
    MakeSprite("Red", {0, 0}, {1, 1}, {1, 0, 0, 1});
    Frame();
    EXPECT_TRUE(Near(Px(160, 90), 255, 0, 0));
    EXPECT_TRUE(Near(Px(38, 90), 0, 0, 0, 0));
    EXPECT_TRUE(Near(Px(42, 90), 0, 0, 255, 0));
    EXPECT_TRUE(Near(Px(277, 90), 0, 0, 255, 0));
    EXPECT_TRUE(Near(Px(281, 90), 0, 0, 0, 0));
    // The same sprite wide enough to reach the bars is cut at the viewport's edge.
    MakeSprite("Wide", {0, 3}, {30, 1}, {0, 1, 0, 1});
    Frame();
    EXPECT_TRUE(Near(Px(42, 36), 0, 255, 0, 0));
    EXPECT_TRUE(Near(Px(38, 36), 0, 0, 0, 0));
    EXPECT_EQ(cam->PixelRect(), (Rect{40, 0, 240, 180}));
}

TEST_F(Render, SortingLayerThenOrderDecideWhichSpriteShows) {
    struct Case {
        const char* redLayer;
        int redOrder;
        const char* blueLayer;
        int blueOrder;
        bool redShows;
    };
    const Case cases[] = {
        {"Default", 1, "Default", 0, true},
        {"Default", 0, "Default", 0, false},  // a tie keeps scene order: the later one is on top
        {"ForeGround", -5, "Default", 10, true},
        {"BackGround", 100, "Character", 0, false},
        {"Effect", 0, "Character", 3, true},
    };
    MakeCamera();
    Sprite* red = MakeSprite("Red", {0, 0}, {2, 2}, {1, 0, 0, 1});
    Sprite* blue = MakeSprite("Blue", {0.5f, 0}, {2, 2}, {0, 0, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.redLayer << "/" << c.redOrder << " vs " << c.blueLayer << "/" << c.blueOrder);
        red->sortingLayer = c.redLayer;
        red->orderInLayer = c.redOrder;
        blue->sortingLayer = c.blueLayer;
        blue->orderInLayer = c.blueOrder;
        Frame();
        if (c.redShows)
            EXPECT_TRUE(Near(Px(165, 90), 255, 0, 0));
        else
            EXPECT_TRUE(Near(Px(165, 90), 0, 0, 255));
    }
    // An unknown layer sorts as "Default" and says so once.
    Log::ClearCaptured();
    red->sortingLayer = "Nowhere";
    blue->sortingLayer = "BackGround";
    Frame(2);
    EXPECT_TRUE(Near(Px(165, 90), 255, 0, 0));
    EXPECT_TRUE(
        Log::Contains(LogLevel::Warning, "Drawable on 'Red': there is no sorting layer named 'Nowhere'"));
    EXPECT_EQ(Log::Captured().size(), 1u);
}

TEST_F(Render, HalfAlphaBlendsWithWhatIsBeneath) {
    MakeCamera({0, 0}, 5, {1, 1, 1, 1});
    MakeSprite("Red", {0, 0}, {2, 2}, {1, 0, 0, 0.5f});
    Sprite* over = MakeSprite("BlueOverRed", {1, 0}, {2, 2}, {0, 0, 1, 0.5f});
    Frame();
    EXPECT_TRUE(Near(Px(150, 90), 255, 128, 128));  // red alone over white
    EXPECT_TRUE(Near(Px(170, 90), 128, 64, 191));   // blue over (red over white)
    over->color.a = 0;
    Frame();
    EXPECT_TRUE(Near(Px(190, 90), 255, 255, 255));
}

TEST_F(Render, GlobalLightZeroIsBlackExceptAroundAPointLight) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    // An unlit backdrop over the whole view, a lit white wall over its left half.
    Sprite* backdrop = MakeSprite("Backdrop", {0, 0}, {20, 10}, {0, 0, 1, 1});
    backdrop->sortingLayer = "BackGround";
    backdrop->unlit = true;
    MakeSprite("Wall", {-4.5f, 0}, {9, 10}, {1, 1, 1, 1});
    Node* g = engine.CreateNode("Global");
    auto* global = g->AddComponent<Light2D>();
    global->type = LightType::Global;
    global->intensity = 0;
    Node* p = engine.CreateNode("Lamp");
    p->SetLocalPosition({-4, 0, 0});
    auto* lamp = p->AddComponent<Light2D>();
    lamp->radius = 2;
    lamp->color = {1, 0.5f, 0, 1};
    Frame();
    Vec2 at = Camera::Main()->WorldToScreen({-4, 0, 0});
    Color32 centre = Px(int(at.x), int(at.y));
    EXPECT_GT(centre.r, 200);
    EXPECT_NEAR(centre.g, centre.r / 2, 12);
    EXPECT_LT(centre.b, 10);
    Color32 edge = Px(int(at.x + 18 * 1.0f), int(at.y));  // half the radius out: dimmer, still lit
    EXPECT_GT(edge.r, 60);
    EXPECT_LT(edge.r, centre.r - 40);
    EXPECT_TRUE(Near(Px(int(at.x), int(at.y - 18 * 3)), 0, 0, 0, 4));  // 3 units away: dark
    EXPECT_TRUE(Near(Px(20, 20), 0, 0, 0, 4));
    EXPECT_TRUE(Near(Px(250, 90), 0, 0, 255, 0));  // the unlit backdrop keeps its colour
    // Global light at full white gives the plain colours back.
    global->intensity = 1;
    Frame();
    EXPECT_TRUE(Near(Px(20, 20), 255, 255, 255));
    // A light whose colour alpha is 0 adds nothing (a warning light at rest).
    global->intensity = 0;
    lamp->color.a = 0;
    Frame();
    EXPECT_TRUE(Near(Px(int(at.x), int(at.y)), 0, 0, 0, 4));
}

TEST_F(Render, MirroredSpriteIsMirrored) {
    MakeCamera();
    Node* fighter = engine.CreateNode("Fighter");
    MakeSprite("Fist", {2, 0}, {1, 1}, {1, 0, 0, 1}, fighter);
    // A 2x1 picture, red on the left and blue on the right.
    // Textures are named below the resource root.
    auto dir = std::filesystem::path(SHAQI_TEST_ASSETS) / "Textures" / ("test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "mirror.png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto* px = static_cast<Uint32*>(s->pixels);
    px[0] = SDL_MapRGBA(s->format, 255, 0, 0, 255);
    px[1] = SDL_MapRGBA(s->format, 0, 0, 255, 255);
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
    Sprite* pic = MakeSprite("Picture", {0, 2}, {2, 1}, Color::White(), fighter);
    pic->texture = "Textures/" + dir.filename().string() + "/mirror";

    Frame();
    EXPECT_TRUE(Near(Px(160 + 36, 90), 255, 0, 0));
    EXPECT_TRUE(Near(Px(160 - 36, 90), 0, 0, 0));
    EXPECT_TRUE(Near(Px(160 - 9, 90 - 36), 255, 0, 0));
    EXPECT_TRUE(Near(Px(160 + 9, 90 - 36), 0, 0, 255));
    fighter->SetLocalScale({-1, 1, 1});
    Frame();
    EXPECT_TRUE(Near(Px(160 - 36, 90), 255, 0, 0));
    EXPECT_TRUE(Near(Px(160 + 36, 90), 0, 0, 0));
    EXPECT_TRUE(Near(Px(160 - 9, 90 - 36), 0, 0, 255));
    EXPECT_TRUE(Near(Px(160 + 9, 90 - 36), 255, 0, 0));
    // A path out of the resource root loads nothing, even though the file is there.
    pic->texture = (dir / "mirror.png").string();
    Log::ClearCaptured();
    Frame();
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "File path '" + pic->texture + "' leaves the resource root"));
    // So does a link in the tree that leads out of it.
    std::filesystem::path outside = std::filesystem::temp_directory_path() / "shaqi_outside_mirror.png";
    std::filesystem::copy_file(dir / "mirror.png", outside,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_symlink(outside, dir / "link.png");
    pic->texture = "Textures/" + dir.filename().string() + "/link";
    Log::ClearCaptured();
    Frame();
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "File path '" + pic->texture + "' leads outside the resource root"));
    std::filesystem::remove_all(dir);
    std::filesystem::remove(outside);
}

// Gradient textures are dithered per pixel with an 8×8 pattern; the fill copies repeating rows
// and runs, which must give the very pixels of evaluating each one (odd sizes, sizes below the
// pattern's, and runs past it).
TEST(GradientTexture, EveryPixelIsItsOwnDitheredLevel) {
    static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    auto level = [](float v, float t) { return std::clamp(int(std::floor(Clamp01(v) * 255 + t)), 0, 255); };
    Gradient g({{0, {0.1f, 0.5f, 0.9f, 1}}, {0.6f, {0.8f, 0.2f, 0.35f, 1}}, {1, {0.3f, 0.3f, 0.3f, 1}}},
               {{0, 0.9f}, {1, 0.2f}});
    struct Case {
        GradientMode mode;
        int w, h;
    };
    for (Case c : {Case{GradientMode::Vertical, 5, 3}, Case{GradientMode::Vertical, 29, 21},
                   Case{GradientMode::Horizontal, 3, 5}, Case{GradientMode::Horizontal, 21, 29},
                   Case{GradientMode::Radial, 17, 12}}) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.w << "x" << c.h);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_NE(target, nullptr);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(r, nullptr);
        {
            Canvas canvas(r);
            auto tex = canvas.GradientTexture(g, c.mode, c.w, c.h);
            ASSERT_TRUE(tex);
            SDL_SetTextureBlendMode(tex->Native(), SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r, tex->Native(), nullptr, nullptr);
            SDL_RenderFlush(r);
        }
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                float u = c.mode == GradientMode::Vertical ? (y + 0.5f) / c.h : (x + 0.5f) / c.w;
                if (c.mode == GradientMode::Radial) {
                    float dx = (x + 0.5f) / c.w * 2 - 1, dy = (y + 0.5f) / c.h * 2 - 1;
                    u = std::sqrt(dx * dx + dy * dy);
                }
                Color want = g.Evaluate(u);
                float t = (kBayer[y & 7][x & 7] + 0.5f) / 64.0f, ta = (kBayer[x & 7][y & 7] + 0.5f) / 64.0f;
                const Uint8* px = static_cast<const Uint8*>(target->pixels) + y * target->pitch + x * 4;
                if (px[0] != level(want.r, t) || px[1] != level(want.g, t) || px[2] != level(want.b, t) ||
                    px[3] != level(want.a, ta))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
}

TEST_F(Render, LineStripAlphaGradientFadesAlongItsLength) {
    MakeCamera();
    auto* line = engine.CreateNode("Line")->AddComponent<LineStrip>();
    line->positions = {{-4, 0, 0}, {0, 0, 0}, {4, 0, 0}};
    line->startWidth = 1;
    line->endWidth = 0.5f;
    line->colorGradient = Gradient({{0, {1, 1, 1, 1}}}, {{0, 1}, {1, 0}});
    Frame();
    int prev = 256;
    for (float x : {-3.5f, -2.0f, 0.0f, 2.0f, 3.5f}) {
        Color32 c = Px(160 + int(x * 18), 90);
        EXPECT_LT(c.r, prev) << "at x " << x;
        prev = c.r;
    }
    EXPECT_GT(Px(160 - 63, 90).r, 200);
    EXPECT_LT(Px(160 + 63, 90).r, 40);
    // Widths narrow from start to end: 1 unit (18 px) tall at the start, half that at the end.
    EXPECT_GT(Px(160 - 63, 90 - 7).r, 0);
    EXPECT_EQ(Px(160 + 40, 90 - 7).r, 0);
}

TEST_F(Render, BlurDrawsFadedCopiesTrailingBehindTheMotion) {
    struct Case {
        const char* what;
        bool onMaterial;
        const char* property;
        float value;
        Vec2 step;      // world units the sprite moves each frame (1 unit = 18 px)
        bool mirrored;  // faces −x
        int dx, dy;     // probe beside the sprite (18 px square at the centre)
        bool coloured;
    };
    const Case cases[] = {
        {"no blur", false, "_Blur", 0, {}, false, -14, 0, false},
        {"still: trails behind its facing", true, "_BlurAmount", 0.03f, {}, false, -14, 0, true},
        {"still: nothing ahead", true, "_BlurAmount", 0.03f, {}, false, 14, 0, false},
        {"still and mirrored: trails to the right", true, "_BlurAmount", 0.03f, {}, true, 14, 0, true},
        {"blur stays on its line", true, "_BlurAmount", 0.03f, {}, false, 0, 14, false},
        {"renderer blur", false, "_Blur", 0.03f, {}, false, -14, 0, true},
        {"moving up: trails below", false, "_Blur", 0.03f, {0, 0.1f}, false, 0, 14, true},
        {"moving up: nothing beside", false, "_Blur", 0.03f, {0, 0.1f}, false, -14, 0, false},
        {"moving left: trails right", false, "_Blur", 0.03f, {-0.1f, 0}, false, 14, 0, true},
        {"scale boost grows the copy", false, "_ScaleBoost", 0.8f, {}, false, 0, 14, true},
    };
    MakeCamera();
    auto mat = Materials::Register("Test/Blur", "Sprites/Lit");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* s = MakeSprite("Blade", {0, 0}, {1, 1}, {1, 1, 1, 1});
        s->material = "Test/Blur";
        if (c.mirrored) s->GetNode().SetLocalScale({-1, 1, 1});
        mat->SetFloat("_BlurAmount", 0);
        if (c.onMaterial)
            mat->SetFloat(c.property, c.value);
        else
            s->SetFloat(c.property, c.value);
        // Three frames of motion ending at the centre.
        for (int i = -2; i <= 0; ++i) {
            s->GetNode().SetLocalPosition({c.step.x * i, c.step.y * i, 0});
            Frame();
        }
        EXPECT_TRUE(Near(Px(160, 90), 255, 255, 255));
        Color32 p = Px(160 + c.dx, 90 + c.dy);
        if (c.coloured) {
            EXPECT_GT(p.r, 20);
            EXPECT_LT(p.r, 200);  // faded, not a second solid copy
        } else {
            EXPECT_EQ(p.r, 0);
        }
        Object::Destroy(&s->GetNode());
        Frame();
    }
    // A renderer's own value wins over the material's.
    Sprite* s = MakeSprite("Blade", {0, 0}, {1, 1}, {1, 1, 1, 1});
    s->material = "Test/Blur";
    mat->SetFloat("_BlurAmount", 0.03f);
    s->SetFloat("_BlurAmount", 0);
    Frame();
    EXPECT_EQ(Px(146, 90).r, 0);
}

TEST_F(Render, TrailFollowsItsNodeAndFadesAway) {
    MakeCamera();
    Node* n = engine.CreateNode("Blade");
    n->SetLocalPosition({-4, 0, 0});
    auto* trail = n->AddComponent<Trail>();
    trail->time = 0.25f;
    trail->widthMultiplier = 0.5f;
    trail->colorGradient = Gradient::Solid({0, 1, 0, 1});
    for (int i = 0; i < 12; ++i) {  // 0.1 s moving right at 60 units per second
        n->SetLocalPosition({-4 + 0.5f * i, 0, 0});
        Frame();
    }
    EXPECT_GT(trail->PointCount(), 5);
    EXPECT_GT(Px(160 - 36, 90).g, 200);  // at x −2, behind the node
    EXPECT_EQ(Px(160 + 36, 90).g, 0);    // ahead of it
    trail->SetEnabled(false);
    Frame();
    EXPECT_EQ(Px(160 - 36, 90).g, 0);
    trail->SetEnabled(true);
    Frame(40);  // standing still for longer than the lifetime: one point at most, nothing drawn
    EXPECT_LE(trail->PointCount(), 1);
    EXPECT_EQ(Px(160 - 36, 90).g, 0);
}

TEST_F(Render, ParticlesFlyAlongTheYawAndDieAtTheirLifetime) {
    struct Case {
        float yaw;
        float sign;
    };
    MakeCamera();
    for (Case c : {Case{90, 1}, Case{-90, -1}}) {
        SCOPED_TRACE(c.yaw);
        auto* e = engine.CreateNode("Burst")->AddComponent<ParticleEmitter>();
        e->burstCount = 40;
        e->duration = 0.05f;
        e->startSpeed = {20, 30};
        e->startLifetime = {0.2f, 0.2f};
        e->spreadAngle = 20;
        e->yaw = c.yaw;
        e->gravity = 50;
        e->startColor = {1, 1, 0, 1};
        e->startSize = {0.3f, 0.3f};
        e->Play();
        EXPECT_EQ(e->ParticleCount(), 40);
        Frame(12);  // 0.1 s
        ASSERT_EQ(e->ParticleCount(), 40);
        for (auto& p : e->Particles()) {
            EXPECT_GT(p.pos.x * c.sign, 1.5f);
            EXPECT_LT(p.vel.y, 0.5f * 30 * std::sin(10 * kDegToRad) + 1e-3f);  // gravity pulls down
        }
        // Some of them are on screen on their side of the emitter.
        int lit = 0;
        for (int x = 0; x < 320; x += 2)
            for (int y = 60; y < 120; y += 2)
                if (Px(x, y).r > 100 && (x - 160) * c.sign > 0) ++lit;
        EXPECT_GT(lit, 5);
        Frame(14);
        EXPECT_EQ(e->ParticleCount(), 0);
        EXPECT_FALSE(e->IsPlaying());
        Object::Destroy(&e->GetNode());
    }
}

TEST_F(Render, OverlayDrawersRunAfterTheWorldInOrderAndClip) {
    MakeCamera({0, 0}, 5, {0, 0, 1, 1});
    MakeSprite("Red", {0, 0}, {20, 20}, {1, 0, 0, 1});
    std::vector<int> order;
    render->AddOverlayDrawer(10, [&](Canvas& c) {
        order.push_back(10);
        c.FillRect({0, 0, 100, 100}, {0, 1, 0, 1});
    });
    int top = render->AddOverlayDrawer(-5, [&](Canvas& c) {
        order.push_back(-5);
        c.FillRect({0, 0, 50, 50}, {1, 1, 1, 1});
    });
    render->AddOverlayDrawer(10, [&](Canvas& c) {
        order.push_back(11);
        c.PushClip({200, 0, 20, 20});
        c.FillRoundedRect({0, 0, 320, 180}, 8, {1, 1, 0, 1});
        c.PopClip();
        c.FillCircle({300, 160}, 10, {1, 0, 1, 1});
    });
    Frame();
    EXPECT_EQ(order, (std::vector<int>{-5, 10, 11}));
    EXPECT_TRUE(Near(Px(25, 25), 0, 255, 0));  // the later drawer covers the earlier one
    EXPECT_TRUE(Near(Px(150, 150), 255, 0, 0));
    EXPECT_TRUE(Near(Px(210, 10), 255, 255, 0));
    EXPECT_TRUE(Near(Px(230, 10), 255, 0, 0));  // outside the clip
    EXPECT_TRUE(Near(Px(300, 160), 255, 0, 255));
    render->RemoveOverlayDrawer(top);
    order.clear();
    Frame();
    EXPECT_EQ(order, (std::vector<int>{10, 11}));
}

TEST_F(Render, DebugOverlayDrawsTheSourcesOnlyWhenOn) {
    MakeCamera();
    auto greenNear = [this](int x, int y) {  // a thin line: look a pixel or two around
        int best = 0;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) best = std::max(best, int(Px(x + dx, y + dy).g));
        return best;
    };
    int id = DebugDraw::AddSource("test shapes", [](DebugCanvas& dc) {
        dc.Polyline({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {0, 1, 0, 1}, true);
        dc.Text({0, 0}, "shape", {1, 1, 1, 1});
    });
    Frame();
    EXPECT_EQ(greenNear(160 + 36, 90), 0);
    render->SetDebugOverlay(true);
    render->SetShowNodeNames(true);
    Frame();
    EXPECT_GT(greenNear(160 + 36, 90), 200);  // the box's right side at x = 2
    EXPECT_GT(greenNear(160, 90 + 36), 200);
    DebugDraw::RemoveSource(id);
    Frame();
    EXPECT_EQ(greenNear(160 + 36, 90), 0);
}

// Authored numbers of any size reach the float-to-pixel conversions clamped, never overflowing.
TEST_F(Render, ExtremeSizesRatesAndPositionsDrawWithoutOverflow) {
    struct Case {
        const char* name;
        std::function<void(Node&)> make;
    };
    const Case cases[] = {
        {"huge circle",
         [this](Node& n) {
             Sprite* s = MakeSprite("Circle", {0, 0}, {1e38f, 1e38f}, {1, 0, 0, 1}, &n);
             s->shape = SpriteShape::Circle;
         }},
        {"lit sprite scaled by 1e30",
         [this](Node& n) {
             n.CreateChild("Global")->AddComponent<Light2D>()->type = LightType::Global;
             MakeSprite("Wall", {0, 0}, {1, 1}, {1, 1, 1, 1}, &n)->GetNode().SetLocalScale({1e30f, 1e30f, 1});
         }},
        {"emitter at 1e38 per second",
         [](Node& n) {
             auto* e = n.CreateChild("Rain")->AddComponent<ParticleEmitter>();
             e->rateOverTime = 1e38f;
             e->Play();
         }},
    };
    MakeCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = engine.CreateNode("Root");
        c.make(*root);
        Frame(2);
        Object::Destroy(root);
        Frame();
    }
}

// The canvas draws triangles that hide what is below without blending: every such draw must give
// the pixels of blending it, and anything with a translucent vertex or texel must still blend.
TEST(CanvasOpaqueDraws, GiveThePixelsOfBlending) {
    const int w = 24, h = 16;
    // Textures of 2×2 texels: all opaque, and one with a single half-transparent texel.
    auto texels = [](Uint8 lastAlpha) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
        const Uint8 px[16] = {200, 40, 30, 255, 20, 180, 60, 255, 30, 50, 220, 255, 240, 230, 20, lastAlpha};
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, px + y * 8, 8);
        return s;
    };
    struct Case {
        const char* name;
        Color a, b, c;
        int texture;  // 0 none, 1 opaque, 2 with a translucent texel
        bool opaqueTexture;
    };
    const Color red{0.9f, 0.1f, 0.2f, 1}, blue{0.1f, 0.3f, 0.9f, 1}, green{0.2f, 0.8f, 0.3f, 1};
    for (Case c :
         {Case{"one solid colour", red, red, red, 0, false}, Case{"shaded", red, blue, green, 0, false},
          Case{"one vertex almost opaque", red, blue, {0.2f, 0.8f, 0.3f, 0.99f}, 0, false},
          Case{"half transparent", {0.9f, 0.1f, 0.2f, 0.5f}, {0.9f, 0.1f, 0.2f, 0.5f}, red, 0, false},
          Case{"opaque texture", Color::White(), Color::White(), Color::White(), 1, true},
          Case{"opaque texture, tinted", red, blue, green, 1, true},
          Case{"opaque texture, faded", Color::White(), {1, 1, 1, 0.6f}, Color::White(), 1, true},
          Case{"translucent texel", Color::White(), Color::White(), Color::White(), 2, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<Uint32> want, got;
        for (bool viaCanvas : {false, true}) {
            SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_NE(target, nullptr);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
            ASSERT_NE(r, nullptr);
            {
                Canvas canvas(r);
                std::shared_ptr<Texture> tex;
                if (c.texture) {
                    SDL_Surface* s = texels(c.texture == 1 ? 255 : 128);
                    tex = canvas.CreateTexture(s);
                    SDL_FreeSurface(s);
                    ASSERT_TRUE(tex);
                    EXPECT_EQ(tex->Opaque(), c.opaqueTexture);
                }
                // A backdrop of stripes, so that a draw which skips blending shows.
                for (int x = 0; x < w; x += 4)
                    canvas.FillRect({float(x), 0, 2, float(h)}, {0.1f, 0.9f, 0.8f, 1});
                const Vertex v[3] = {{{1, 1}, c.a, {0, 0}}, {{23, 2}, c.b, {1, 0}}, {{4, 15}, c.c, {0, 1}}};
                const int idx[3] = {0, 1, 2};
                if (viaCanvas) {
                    canvas.DrawTriangles(v, 3, idx, 3, tex.get());
                    canvas.Flush();
                } else {
                    canvas.Flush();
                    SDL_Vertex sv[3];
                    for (int i = 0; i < 3; ++i) {
                        auto ch = [](float f) { return Uint8(std::lround(Clamp01(f) * 255)); };
                        sv[i] = {{v[i].pos.x, v[i].pos.y},
                                 {ch(v[i].color.r), ch(v[i].color.g), ch(v[i].color.b), ch(v[i].color.a)},
                                 {v[i].uv.x, v[i].uv.y}};
                    }
                    SDL_Texture* t = tex ? tex->Native() : nullptr;
                    if (t) {
                        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                    } else {
                        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                    }
                    SDL_RenderGeometry(r, t, sv, 3, idx, 3);
                }
                SDL_RenderFlush(r);
            }
            auto& out = viaCanvas ? got : want;
            for (int y = 0; y < h; ++y) {
                const Uint32* row =
                    reinterpret_cast<const Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
                out.insert(out.end(), row, row + w);
            }
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(target);
        }
        EXPECT_EQ(got, want);
    }
}

// The software renderer draws large textured triangles (a glow, a screen-high panel, a tall
// gradient tile, a shape much larger than the screen) with the texels that belong at each pixel,
// and the pieces it is given meet without gaps or overlaps.
TEST(CanvasLargeTexturedTriangles, DrawTheirOwnTexelsWithoutSeams) {
    struct Case {
        const char* name;
        int targetW, targetH;
        Rect quad;
        int texW, texH;
        bool fan;  // four triangles about the centre, as a radial gradient is drawn; else two
    };
    const Case cases[] = {
        {"a glow past the right edge", 2048, 2048, {1372.16f, 143.36f, 1064.96f, 1064.96f}, 1065, 1065, true},
        {"a screen-high panel", 2400, 1080, {0, 0, 1260, 1080}, 1260, 1080, false},
        {"a tall gradient tile", 600, 2400, {100, 0, 256, 2400}, 256, 2400, false},
        {"a shape much larger than the screen", 320, 240, {-4000, -3000, 8320, 6240}, 1024, 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* target =
            SDL_CreateRGBSurfaceWithFormat(0, c.targetW, c.targetH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(r, nullptr);
        auto pixel = [target](int x, int y) {
            Uint8 cr, cg, cb;
            SDL_GetRGB(static_cast<const Uint32*>(target->pixels)[size_t(y) * target->pitch / 4 + x],
                       target->format, &cr, &cg, &cb);
            return Color32{cr, cg, cb, 255};
        };
        // Sample points inside the visible part of the quad, off its edges.
        const float x0 = std::max(c.quad.x, 0.0f) + 2,
                    x1 = std::min(c.quad.x + c.quad.w, float(c.targetW)) - 3;
        const float y0 = std::max(c.quad.y, 0.0f) + 2,
                    y1 = std::min(c.quad.y + c.quad.h, float(c.targetH)) - 3;
        auto draw = [&](Canvas& canvas, const Texture& tex, Color tint) {
            const Rect& q = c.quad;
            const Vertex v[5] = {{{q.x + q.w / 2, q.y + q.h / 2}, tint, {0.5f, 0.5f}},
                                 {{q.x, q.y}, tint, {0, 0}},
                                 {{q.x + q.w, q.y}, tint, {1, 0}},
                                 {{q.x + q.w, q.y + q.h}, tint, {1, 1}},
                                 {{q.x, q.y + q.h}, tint, {0, 1}}};
            const int fan[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}, quad[6] = {1, 2, 3, 1, 3, 4};
            canvas.Clear(Color::Black());
            if (c.fan)
                canvas.DrawTriangles(v, 5, fan, 12, &tex);
            else
                canvas.DrawTriangles(v, 5, quad, 6, &tex);
            canvas.Flush();
            SDL_RenderFlush(r);
        };
        {
            Canvas canvas(r);
            // Each texel tells its row (red the low byte, green the high one) and its column (blue).
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.texW, c.texH, 32, SDL_PIXELFORMAT_RGBA32);
            for (int y = 0; y < c.texH; ++y)
                for (int x = 0; x < c.texW; ++x) {
                    Uint8* px = static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4;
                    px[0] = Uint8(y & 255);
                    px[1] = Uint8(y >> 8);
                    px[2] = Uint8(x * 255 / (c.texW - 1));
                    px[3] = 255;
                }
            std::shared_ptr<Texture> coded = canvas.CreateTexture(s);
            SDL_FreeSurface(s);
            ASSERT_TRUE(coded);
            draw(canvas, *coded, Color::White());
            int wrong = 0;
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const int x = int(x0 + (x1 - x0) * float(i) / 8), y = int(y0 + (y1 - y0) * float(j) / 8);
                    const double u = (x + 0.5 - c.quad.x) / c.quad.w, v = (y + 0.5 - c.quad.y) / c.quad.h;
                    const Color32 got = pixel(x, y);
                    const int row = got.r | got.g << 8;
                    // SDL's own sampling strays by a few rows on large triangles; a wrapped row is
                    // hundreds away.
                    const double rowsPerPixel = c.texH / c.quad.h;
                    if (std::abs(row - v * c.texH) > 4 + 2 * rowsPerPixel || std::abs(got.b - u * 255) > 4)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "of 81 pixels show another texel than their own";

            // One grey texel, half transparent over black: a pixel drawn twice is lighter, one left
            // out black.
            SDL_Surface* grey = SDL_CreateRGBSurfaceWithFormat(0, c.texW, c.texH, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(grey, nullptr, SDL_MapRGBA(grey->format, 200, 200, 200, 255));
            std::shared_ptr<Texture> plain = canvas.CreateTexture(grey);
            SDL_FreeSurface(grey);
            ASSERT_TRUE(plain);
            draw(canvas, *plain, {1, 1, 1, 0.5f});
            const Color32 want = pixel(int(x0), int(y0));
            int uneven = 0;
            for (int y = int(y0); y <= int(y1); ++y)
                for (int x = int(x0); x <= int(x1); ++x) uneven += !(pixel(x, y) == want);
            EXPECT_EQ(uneven, 0) << "pixels differ from the rest of the shape";
            EXPECT_NEAR(want.r, 100, 2);
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
}

// What an opaque shape spanning the screen's width and bottom hides is left undrawn: the picture
// must not change, whatever lies behind it (blended, shaded, slanted, wholly hidden) or in front.
// The same ground as a five-point polygon is no occluder, so it draws the reference.
TEST_F(Render, ShapesHiddenBehindTheGroundAreCutWithoutChangingThePicture) {
    struct Case {
        const char* name;
        float width, bottom, alpha;
    };
    for (Case c :
         {Case{"opaque, full width", 40, -6, 1}, Case{"translucent", 40, -6, 0.6f},
          Case{"narrower than the screen", 17, -6, 1}, Case{"above the screen's bottom", 40, -4.2f, 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pictures[2];
        for (bool occluder : {true, false}) {
            Camera* cam = MakeCamera({0, 0}, 5, {0.1f, 0.1f, 0.2f, 1});
            std::vector<Node*> made{&cam->GetNode()};
            auto add = [&](Sprite* s, int order) {
                s->orderInLayer = order;
                made.push_back(&s->GetNode());
                return s;
            };
            Sprite* glow = add(MakeSprite("Glow", {-3, -1}, {5, 5}, {1, 0.8f, 0.5f, 0.4f}), 1);
            glow->shape = SpriteShape::Circle;
            Sprite* slant = add(MakeSprite("Slant", {2, -2}, {1, 1}, {0.3f, 0.9f, 0.4f, 1}), 2);
            slant->shape = SpriteShape::Polygon;
            slant->points = {{-2.3f, -2.9f}, {1.7f, -0.4f}, {0.4f, 2.2f}};
            add(MakeSprite("Buried", {5, -4}, {2, 1}, {1, 0, 0, 1}), 3);
            add(MakeSprite("Post", {-6.1f, -2}, {1.3f, 3}, {0.8f, 0.5f, 0.9f, 1}), 5);
            add(MakeSprite("Pane", {-0.3f, -1.1f}, {2.2f, 1.5f}, {0.2f, 0.7f, 0.9f, 0.5f}), 6);
            auto* strip = engine.CreateNode("Strip")->AddComponent<LineStrip>();
            strip->positions = {{6, 3, 0}, {6, -4.5f, 0}};
            strip->startWidth = strip->endWidth = 2.5f;
            strip->colorGradient =
                Gradient({{0, {0.9f, 0.2f, 0.7f, 1}}, {1, {0.2f, 0.6f, 1, 1}}}, {{0, 1}, {1, 0.5f}});
            strip->orderInLayer = 4;
            made.push_back(&strip->GetNode());
            // The ground's top edge falls between pixel rows.
            float top = -1.37f, h = top - c.bottom;
            Sprite* ground =
                add(MakeSprite("Ground", {0.4f, c.bottom + h / 2}, {c.width, h}, {0.4f, 0.3f, 0.3f, c.alpha}),
                    10);
            if (!occluder) {
                float x = c.width / 2, y = h / 2;
                ground->shape = SpriteShape::Polygon;
                ground->points = {{-x, -y}, {0, -y}, {x, -y}, {x, y}, {-x, y}};
            }
            add(MakeSprite("Front", {-1, -1.5f}, {1.5f, 1.5f}, {0.9f, 0.9f, 0.2f, 0.7f}), 11);
            Frame();
            pictures[occluder] = render->ReadPixels();
            for (Node* n : made) Object::Destroy(n);
            Frame();
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        size_t differ = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[1][i];
        EXPECT_EQ(differ, 0u);
    }
}

// A crop keeps the part of a shape inside its rectangle exactly as the whole shape draws it, and
// leaves out what lies beyond.
TEST_F(Render, CroppedShapeKeepsItsPartUnchanged) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    Sprite* s = MakeSprite("Disc", {1, 0.3f}, {6, 6}, {0.9f, 0.7f, 0.4f, 0.5f});
    s->shape = SpriteShape::Circle;
    Frame();
    std::vector<uint8_t> whole = render->ReadPixels();
    s->crop = {-4, -0.5f, 8, 8};  // everything above 0.5 below the centre
    Frame();
    const std::vector<uint8_t>& cut = render->ReadPixels();
    ASSERT_EQ(cut.size(), whole.size());
    const int cutRow = 90 - int(std::lround((0.3f - 0.5f) * 18));  // screen row of the crop's edge
    int kept = 0, gone = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            size_t i = (size_t(y) * 320 + x) * 4;
            if (y < cutRow - 1) {
                EXPECT_EQ(cut[i], whole[i]) << x << ", " << y;
                kept += whole[i] != 0;
            } else if (y > cutRow + 8) {  // slanted edges keep their far points, a segment on
                EXPECT_EQ(cut[i], 0) << x << ", " << y;
                gone += whole[i] != 0;
            }
        }
    EXPECT_GT(kept, 0);
    EXPECT_GT(gone, 0);
    // A crop beside the shape leaves nothing of it.
    s->crop = {10, 10, 1, 1};
    Frame();
    EXPECT_TRUE(Near(Px(178, 84), 0, 0, 0, 0));
}

// A line strip's crop leaves out the segments wholly outside it and keeps the others whole, with
// the colours the whole strip gives them.
TEST_F(Render, CroppedLineStripDropsOnlyTheSegmentsOutside) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    auto* strip = engine.CreateNode("Sky")->AddComponent<LineStrip>();
    strip->useWorldSpace = false;
    strip->positions = {{0, 3, 0}, {0, 0, 0}, {0, -3, 0}};
    strip->startWidth = strip->endWidth = 6;
    strip->colorGradient = Gradient({{0, {0.2f, 0.1f, 0.5f, 1}}, {1, {1, 0.7f, 0.4f, 1}}}, {{0, 1}, {1, 1}});
    Frame();
    std::vector<uint8_t> whole = render->ReadPixels();
    strip->crop = {-5, 0.5f, 10, 10};
    Frame();
    const std::vector<uint8_t>& cut = render->ReadPixels();
    ASSERT_EQ(cut.size(), whole.size());
    for (int y : {40, 60, 88, 92, 120, 140})
        for (int x : {120, 160, 200}) {
            size_t i = (size_t(y) * 320 + x) * 4;
            EXPECT_NE(whole[i], 0) << x << ", " << y;
            EXPECT_EQ(cut[i], y < 90 ? whole[i] : 0) << x << ", " << y;
        }
}
