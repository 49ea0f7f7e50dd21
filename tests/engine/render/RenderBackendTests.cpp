// The backends, screenshots and the authored fields of the drawing components.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "RenderTestSupport.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Platform.h"
#include "support/Scratch.h"
#include "support/TestEngine.h"

using namespace rendertest;
namespace fs = std::filesystem;

namespace {

// Checks the renderer through its results: pixels read back, counts of shown frames, image files,
// exit codes of the built program, and component fields after reading JSON. Most tests install a
// platform or render system in an engine, call Init, change the scene and run frames, since a
// change reaches the picture only with the next frame. Tests that need a real window skip
// themselves where none opens. The scene built first mixes lit, unlit, rotated, translucent and
// blurred shapes under two kinds of light, so that one comparison of backends covers them all.
void BuildMixedScene(Engine& e) {
    Node* cam = e.CreateNode("Camera");
    cam->AddComponent<Camera>()->backgroundColor = {0.2f, 0.1f, 0.3f, 1};
    // Hands back the sprite so that a call can set one more property on it, as the unlit floor and
    // the blurred shape do.
    auto add = [&](SpriteShape shape, Vec2 at, Vec2 size, Color c, float rot) {
        Node* n = e.CreateNode("S");
        n->SetLocalPosition({at.x, at.y, 0});
        n->SetLocalRotation(rot);
        auto* s = n->AddComponent<Sprite>();
        s->shape = shape;
        s->size = size;
        s->color = c;
        return s;
    };
    add(SpriteShape::Rectangle, {0, -3}, {20, 3}, {0.4f, 0.3f, 0.3f, 1}, 0)->unlit = true;
    add(SpriteShape::Circle, {-3, 1}, {2, 2}, {1, 0.8f, 0.2f, 1}, 0);
    add(SpriteShape::Capsule, {0, 0}, {3, 1}, {0.2f, 0.9f, 0.4f, 0.6f}, 30);
    add(SpriteShape::RoundedRectangle, {3, 1}, {2, 1.5f}, {0.9f, 0.9f, 1, 1}, -15)
        ->SetFloat("_BlurAmount", 0.02f);
    auto* g = e.CreateNode("Global")->AddComponent<Light2D>();
    g->type = LightType::Global;
    g->intensity = 0.4f;
    // With radius 3 around (-2, 0) the lamp reaches the circle and the capsule but not the rounded
    // rectangle, whose nearest edge is almost 4 units away. The picture so holds shapes under both
    // lights and one under the global light alone.
    Node* l = e.CreateNode("Lamp");
    l->SetLocalPosition({-2, 0, 0});
    l->AddComponent<Light2D>()->radius = 3;
}

// A window of w×h and a render system for it, not yet started; null, with the reason in `error`,
// where no window opens.
RenderSystem* WindowRender(TestEngine& e, int w, int h, std::string& error, bool drawEveryFrame = false) {
    RunOptions ro;
    ro.width = w;
    ro.height = h;
    // The engine takes ownership of the platform. The plain pointer kept here serves to open the
    // window and is then handed to the render system, which must not outlive it.
    auto* platform = e.Install(engine::SystemSlot::Platform, std::make_unique<Platform>(ro));
    if (!platform->OpenWindow(error)) return nullptr;
    RenderOptions wo;
    wo.backend = RenderBackend::Window;
    wo.drawEveryFrame = drawEveryFrame;
    return e.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(wo, platform));
}

}  // namespace

TEST(RenderBackend, WindowAndSoftwareDrawTheSamePicture) {
    TestEngine e;
    std::string error;
    auto* window = WindowRender(e, 320, 180, error);
    if (!window) GTEST_SKIP() << "no window here: " << error;
    ASSERT_TRUE(window->Init(error)) << error;
    RenderOptions so;
    // Taken from the window's renderer instead of repeating 320×180: the two pixel buffers are
    // compared index by index, so they need equal dimensions even if the window came out at
    // another size.
    so.width = window->Width();
    so.height = window->Height();
    // Goes into the same slot as the window's renderer, yet both pointers are used afterwards: the
    // test relies on the earlier system staying alive and drawing in the same frame.
    auto* soft = e.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(so));
    ASSERT_TRUE(soft->Init(error)) << error;
    BuildMixedScene(e);
    e.RunFrame(kDt);
    const auto& a = window->ReadPixels();
    const auto& b = soft->ReadPixels();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    // Counts pixels, not channels: i steps over four bytes, and one colour channel off by more
    // than 24 is enough. Alpha is left out. The bytes widen to int before the subtraction, so a
    // negative difference doesn't wrap. At 320×180 there are 57600 pixels, and fewer than 1152 of
    // them, 2%, may differ.
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::abs(a[i] - b[i]) > 24 || std::abs(a[i + 1] - b[i + 1]) > 24 ||
            std::abs(a[i + 2] - b[i + 2]) > 24)
            ++differing;
    // An accelerated renderer rasterises edges and filters the light map its own way: allow a thin
    // seam along edges, nothing more.
    EXPECT_LT(differing, a.size() / 4 / 50);
}

TEST(RenderBackend, TheWindowShowsAFrameOnlyWhenItsPictureChanges) {
    TestEngine e;
    std::string error;
    auto* render = WindowRender(e, 160, 90, error, true);
    if (!render) GTEST_SKIP() << "no window here: " << error;
    ASSERT_TRUE(render->Init(error)) << error;
    e.CreateNode("Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    Node* box = e.CreateNode("Box");
    auto* sprite = box->AddComponent<Sprite>();
    sprite->size = {2, 2};
    sprite->color = {1, 0, 0, 1};
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(pixels, nullptr);
    // The surface is freed right after this, so the texture must hold its own pixels by then.
    std::shared_ptr<Texture> stamp = render->GetCanvas().CreateTexture(pixels);
    SDL_FreeSurface(pixels);
    ASSERT_TRUE(stamp);
    // The drawer captures the local texture by reference, so it may run only in frames inside this
    // test.
    render->AddOverlayDrawer(0, [&](Canvas& c) { c.DrawTexture(*stamp, nullptr, {0, 0, 8, 8}); });
    // Runs exactly one frame and returns the running total of shown frames, so an unchanged total
    // means that the frame was skipped.
    auto shownAfterFrame = [&] {
        e.RunFrame(kDt);
        return render->ShownFrames();
    };
    EXPECT_EQ(shownAfterFrame(), 1u);
    EXPECT_EQ(shownAfterFrame(), 1u) << "the same picture again";
    // After a skipped frame the window's back buffer is stale: a read-back draws the frame again.
    Vec2 centre{render->Width() / 2.0f, render->Height() / 2.0f};
    EXPECT_EQ(render->PixelAt(int(centre.x), int(centre.y)), (Color32{255, 0, 0, 255}));
    // The scene stays as it was here. The event alone has to bring the picture back, since an
    // uncovered window may have lost its contents.
    auto uncover = [] {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&ev);
    };
    // The mode is the same on both uses, and only the top colour differs, white and then yellow.
    // The second use passes only if the comparison of pictures looks into the gradient's keys.
    auto gradient = [&](Color top) {
        sprite->gradientMode = GradientMode::Vertical;
        sprite->gradient = Gradient({{0, top}, {1, {0, 0, 1, 1}}}, {});
    };
    // The order matters, as each change builds on the ones before: "another gradient" tests a
    // change of keys only because a gradient is already set. The texture entry alters no pixel; it
    // only reports a change, and that must be enough to show the frame.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved",
         [&] {
             box->SetLocalPosition({0.5f, 0, 0});
         }},
        {"recoloured",
         [&] {
             sprite->color = {0, 1, 0, 1};
         }},
        {"a gradient",
         [&] {
             gradient({1, 1, 1, 1});
         }},
        {"another gradient",
         [&] {
             gradient({1, 1, 0, 1});
         }},
        {"a texture's pixels changed in place", [&] { stamp->Changed(); }},
        {"the window uncovered", uncover}};
    // Each change must cost one shown frame and no more: the first frame after it raises the count
    // by one, the second leaves it there.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.first);
        uint64_t before = render->ShownFrames();
        c.second();
        EXPECT_EQ(shownAfterFrame(), before + 1);
        EXPECT_EQ(shownAfterFrame(), before + 1) << "unchanged after it";
    }
}

TEST_F(Render, CaptureAtWritesTheChosenFramesAndSaveTheLastOne) {
    MakeCamera();
    Sprite* s = MakeSprite("Box", {0, 0}, {2, 2}, {1, 0, 0, 1});
    fs::path dir = ScratchPath("shaqi_render_capture");
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    // Frames count from 1, so this request is met by the second Frame() below. Two requests share
    // frame 3, one of them bound to fail, to show that a failure doesn't stop the other.
    render->CaptureAt(2, (dir / "two.png").string());
    render->CaptureAt(3, (dir / "sub" / "three.png").string());
    render->CaptureAt(3, (dir / "missing" / "x.png").string());  // folders are never made
    Frame();
    s->color = {0, 1, 0, 1};  // frame 2 is green, frame 3 blue
    Frame();
    s->color = {0, 0, 1, 1};
    Frame();
    // The failed request counts as handled too: it leaves the queue and turns up in the error list
    // instead.
    EXPECT_EQ(render->PendingCaptures(), 0u);
    ASSERT_EQ(render->CaptureErrors().size(), 1u);
    EXPECT_NE(render->CaptureErrors()[0].find("missing/x.png: cannot be written"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // Needs no request beforehand: it writes the picture of the last frame drawn, which is the
    // blue one.
    ASSERT_TRUE(render->SaveScreenshot((dir / "last.png").string()));
    std::string error;
    EXPECT_FALSE(render->SaveScreenshot("/proc/no/such/dir/x.png", &error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;

    // Uses EXPECT and an early return because ASSERT works only in functions that return void, and
    // this one returns a colour.
    auto centre = [](const fs::path& file) {
        SDL_Surface* img = IMG_Load(file.string().c_str());
        EXPECT_NE(img, nullptr) << file;
        if (!img) return Color32{};
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(img);
        EXPECT_EQ(rgba->w, 320);
        EXPECT_EQ(rgba->h, 180);
        // Rows are stepped by pitch, which may exceed width times four. With a pitch of 1280 the
        // centre pixel (160, 90) starts at byte 90 * 1280 + 640 = 115840. RGBA32 keeps the bytes
        // in the order r, g, b, a on any machine.
        auto* p = static_cast<uint8_t*>(rgba->pixels) + 90 * rgba->pitch + 160 * 4;
        Color32 c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(rgba);
        return c;
    };
    EXPECT_TRUE(Near(centre(dir / "two.png"), 0, 255, 0));
    EXPECT_TRUE(Near(centre(dir / "sub" / "three.png"), 0, 0, 255));
    EXPECT_TRUE(Near(centre(dir / "last.png"), 0, 0, 255));
    fs::remove_all(dir);
}

TEST(RenderBackend, NoneDrawsNothingAndRefusesScreenshots) {
    TestEngine e;
    RenderOptions o;
    o.backend = RenderBackend::None;
    auto* r = e.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(o));
    std::string error;
    // Having no backend is a valid setup, not an error: Init succeeds and frames run, and only the
    // request for a picture is refused.
    ASSERT_TRUE(r->Init(error));
    e.CreateNode("Camera")->AddComponent<Camera>();
    e.RunFrame(kDt);
    EXPECT_FALSE(r->Drawing());
    EXPECT_FALSE(r->SaveScreenshot("/tmp/never.png", &error));
    EXPECT_FALSE(fs::exists("/tmp/never.png"));
}

TEST(RenderApp, HeadlessRunWritesScreenshotsOfTheAskedSize) {
    fs::path dir = ScratchPath("shaqi_render_app");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Frame 30 of 30 is the last one that can still be captured, so this covers the upper bound;
    // the later command asks for frame 4 of 3, just past it.
    std::string cmd = std::string(SHAQI_BINARY) + " --headless --frames 30 --size 640x360 --screenshot " +
                      (dir / "out.png").string() + " --screenshot-at 5:" + (dir / "five.png").string() +
                      " --screenshot-at 30:" + (dir / "thirty.png").string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* name : {"out.png", "five.png", "thirty.png"}) {
        SDL_Surface* img = IMG_Load((dir / name).string().c_str());
        ASSERT_NE(img, nullptr) << name;
        EXPECT_EQ(img->w, 640) << name;
        EXPECT_EQ(img->h, 360) << name;
        SDL_FreeSurface(img);
    }
    // A frame the run never reaches is an error, and so is a malformed request.
    std::string late = std::string(SHAQI_BINARY) +
                       " --headless --frames 3 --screenshot-at 4:" + (dir / "late.png").string() +
                       " > /dev/null 2>&1";
    EXPECT_NE(std::system(late.c_str()), 0);
    // Malformed because the frame number and colon before the file name are absent.
    std::string bad =
        std::string(SHAQI_BINARY) + " --headless --frames 3 --screenshot-at five.png > /dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0);
    fs::remove_all(dir);
}

TEST(RenderFields, DrawingComponentsReadTheirAuthoredFields) {
    struct Case {
        const char* component;
        const char* field;
        const char* json;
        bool ok;
    };
    // The json column holds complete JSON values, so strings carry their own quotes inside the raw
    // literals. Rejected cases cover an unknown enum name, a list that is too short, a wrong type
    // and an incomplete key.
    const Case cases[] = {
        {"Sprite", "shape", R"("Capsule")", true},
        {"Sprite", "shape", R"("Hexagon")", false},
        {"Sprite", "sortingLayer", R"("Character")", true},
        {"Sprite", "orderInLayer", "3", true},
        {"Sprite", "material", R"("Sprites/Unlit")", true},
        {"Sprite", "texture", R"("Art/Scarf")", true},
        {"Sprite", "textureRect", "[0, 0, 16, 16]", true},
        {"Sprite", "textureRect", "[0, 0, 16]", false},
        {"Sprite", "points", "[[0, 0], [1, 0], [0, 1]]", true},
        {"Camera", "orthographicSize", "7.5", true},
        {"Camera", "backgroundColor", R"("#102030")", true},
        {"Camera", "rect", "[0, 0.125, 1, 0.75]", true},
        {"Light2D", "type", R"("Global")", true},
        {"Light2D", "radius", "4", true},
        {"Light2D", "intensity", R"("bright")", false},
        {"LineStrip", "colorGradient",
         R"({"colorKeys": [[0, "#1a0000"], [1, "#1a0000"]], "alphaKeys": [[0, 0.5], [0.2, 0], [1, 0]]})",
         true},
        {"LineStrip", "colorGradient", R"({"alphaKeys": [[0]]})", false},
        {"Trail", "widthCurve", "[[0, 1], [1, 0]]", true},
        {"Trail", "time", "0.3", true},
        {"ParticleEmitter", "yaw", "-90", true},
        {"ParticleEmitter", "startSpeed", "[3, 8]", true},
        {"ParticleEmitter", "particleShape", R"("Circle")", true},
    };
    TestEngine e;
    Node* n = e.CreateNode("Host");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field + " = " + c.json);
        const ComponentType* type = TypeRegistry::Get().Find(c.component);
        ASSERT_NE(type, nullptr);
        const FieldInfo* field = type->FindField(c.field);
        ASSERT_NE(field, nullptr);
        // Each case gets a new component on the same node, so a value read by one case can't hide
        // a failure in the next. The host ends up with several of a type.
        Component* comp = type->create(*n);
        LoadContext ctx;
        std::string err;
        EXPECT_EQ(field->read(*comp, Json::parse(c.json), ctx, err), c.ok) << err;
        if (!c.ok) {
            EXPECT_FALSE(err.empty());
        }
    }
    // Values arrive where the renderer reads them.
    auto* line = n->Find<LineStrip>();
    // The checks below expect Find to return the earliest component of its type, the one from the
    // first case. Alpha falls from 0.5 at 0 to 0 at 0.2, so halfway, at 0.1, it is 0.25. Both
    // colour keys are equal, so red is 0x1a anywhere along the ramp.
    EXPECT_NEAR(line->colorGradient.Evaluate(0.1f).a, 0.25f, 1e-5f);
    EXPECT_NEAR(line->colorGradient.Evaluate(0.5f).r, 0x1a / 255.0f, 1e-5f);
    EXPECT_EQ(n->Find<Sprite>()->shape, SpriteShape::Capsule);
}

TEST(RenderBackend, F3TogglesTheDebugOverlayAndF4TheNodeNames) {
    TestEngine e;
    RunOptions ro;
    ro.width = 160;
    ro.height = 90;
    auto* platform = e.Install(engine::SystemSlot::Platform, std::make_unique<Platform>(ro));
    std::string error;
    if (!platform->OpenWindow(error)) GTEST_SKIP() << "no window here: " << error;
    RenderOptions so;
    so.width = 160;
    so.height = 90;
    // Draws in software but is still given the platform, as the key presses arrive through it.
    auto* r = e.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(so, platform));
    ASSERT_TRUE(r->Init(error)) << error;
    // The pushed event waits in SDL's queue until a frame handles it, so each press runs one
    // before the state is checked.
    auto press = [&](SDL_Keycode key) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = key;
        SDL_PushEvent(&ev);
        e.RunFrame(kDt);
    };
    press(SDLK_F4);  // names only while the overlay is up
    EXPECT_FALSE(r->ShowNodeNames());
    press(SDLK_F3);
    EXPECT_TRUE(r->DebugOverlay());
    press(SDLK_F4);
    EXPECT_TRUE(r->ShowNodeNames());
    press(SDLK_F3);
    EXPECT_FALSE(r->DebugOverlay());
}
