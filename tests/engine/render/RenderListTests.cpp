// What the world pass finds to draw as components come and go, and in which order; lit and unlit
// drawables in one order, and gradients without bands.
#include <cmath>

#include "RenderTestSupport.h"

using namespace rendertest;

TEST_F(Render, DrawablesLightsAndCamerasCountOnlyWhileEnabled) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    Sprite* wall = MakeSprite("Wall", {0, 0}, {4, 4}, {1, 1, 1, 1});
    Node* lampNode = engine.CreateNode("Lamp");
    auto* lamp = lampNode->AddComponent<Light2D>();
    lamp->type = LightType::Global;
    lamp->intensity = 0.5f;
    struct Case {
        const char* what;
        std::function<void(bool)> show;
        Color32 hidden;  // the centre pixel while hidden
    };
    const Case cases[] = {
        {"sprite disabled", [&](bool on) { wall->SetEnabled(on); }, {0, 0, 0, 255}},
        {"sprite's node inactive", [&](bool on) { wall->GetNode().SetActive(on); }, {0, 0, 0, 255}},
        // Without any light nothing is darkened.
        {"light disabled", [&](bool on) { lamp->SetEnabled(on); }, {255, 255, 255, 255}},
        {"light's node inactive", [&](bool on) { lampNode->SetActive(on); }, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame();
        EXPECT_TRUE(Near(Px(160, 90), 128, 128, 128));
        c.show(false);
        Frame();
        EXPECT_TRUE(Near(Px(160, 90), c.hidden.r, c.hidden.g, c.hidden.b));
        c.show(true);
    }
    // A trail overrides the enabling hooks and still counts.
    Node* blade = engine.CreateNode("Blade");
    auto* trail = blade->AddComponent<Trail>();
    trail->widthMultiplier = 1;
    trail->colorGradient = Gradient::Solid({0, 1, 0, 1});
    trail->sortingLayer = "Effect";
    trail->SetEnabled(false);
    trail->SetEnabled(true);
    for (int i = 0; i < 6; ++i) {
        blade->SetLocalPosition({-3 + 0.5f * i, 3, 0});
        Frame();
    }
    EXPECT_GT(Px(160 - 18, 90 - 54).g, 60);
    // Destroyed ones leave at once; a disabled camera draws nothing.
    Object::Destroy(wall);
    Frame();
    EXPECT_TRUE(Near(Px(160, 90), 0, 0, 0));
    Camera::Main()->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    Frame();
    EXPECT_TRUE(Near(Px(160 - 18, 90 - 54), 0, 0, 0));
}

TEST_F(Render, DrawingOrderFollowsKeysAndListsBetweenFrames) {
    Camera* cam = MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    Sprite* red = MakeSprite("Red", {0, 0}, {2, 2}, {1, 0, 0, 1});
    Sprite* green = MakeSprite("Green", {0, 0}, {2, 2}, {0, 1, 0, 1});
    Sprite* blue = nullptr;
    Camera* other = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        Color32 centre;
    };
    const Step steps[] = {
        {"ties in creation order", [] {}, {0, 255, 0, 255}},
        {"order in layer raised", [&] { red->orderInLayer = 1; }, {255, 0, 0, 255}},
        {"re-enabled keeps its creation place",
         [&] {
             red->orderInLayer = 0;
             red->SetEnabled(false);
             red->SetEnabled(true);
         },
         {0, 255, 0, 255}},
        {"node reactivated keeps its creation place",
         [&] {
             green->GetNode().SetActive(false);
             green->GetNode().SetActive(true);
             red->GetNode().SetActive(false);
             red->GetNode().SetActive(true);
         },
         {0, 255, 0, 255}},
        {"moved to a lower layer", [&] { green->sortingLayer = "BackGround"; }, {255, 0, 0, 255}},
        {"a new one on top",
         [&] {
             green->sortingLayer = "Default";
             blue = MakeSprite("Blue", {0, 0}, {2, 2}, {0, 0, 1, 1});
         },
         {0, 0, 255, 255}},
        {"destroyed", [&] { Object::Destroy(blue); }, {0, 255, 0, 255}},
        // A camera drawn later covers the whole screen with its background.
        {"a later camera elsewhere",
         [&] {
             other = MakeCamera({100, 0}, 5, {0.5f, 0.5f, 0.5f, 1});
             other->depth = 1;
         },
         {128, 128, 128, 255}},
        {"its depth lowered", [&] { other->depth = -1; }, {0, 255, 0, 255}},
        {"equal depths in creation order", [&] { cam->depth = -1; }, {128, 128, 128, 255}},
        {"the later one disabled", [&] { other->SetEnabled(false); }, {0, 255, 0, 255}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Frame();
        EXPECT_TRUE(Near(Px(160, 90), step.centre.r, step.centre.g, step.centre.b));
    }
}

TEST_F(Render, LitAndUnlitDrawablesKeepOneOrder) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    // Lit red under unlit green under lit blue, each overlapping the one below.
    MakeSprite("Red", {-2, 0}, {4, 2}, {1, 0, 0, 1})->orderInLayer = 0;
    Sprite* green = MakeSprite("Green", {0, 0}, {4, 2}, {0, 1, 0, 1});
    green->orderInLayer = 1;
    green->unlit = true;
    MakeSprite("Blue", {2, 0}, {4, 2}, {0, 0, 1, 1})->orderInLayer = 2;
    auto* g = engine.CreateNode("Global")->AddComponent<Light2D>();
    g->type = LightType::Global;
    g->intensity = 0.5f;
    Frame();
    EXPECT_TRUE(Near(Px(160 - 3 * 18, 90), 128, 0, 0));  // red alone, half lit
    EXPECT_TRUE(Near(Px(160 - 18, 90), 0, 255, 0));      // green over red, unlit
    EXPECT_TRUE(Near(Px(160 + 18, 90), 0, 0, 128));      // blue over green, half lit
    EXPECT_TRUE(Near(Px(160 + 3 * 18, 90), 0, 0, 128));
}

TEST_F(Render, LargeLitShapesTakeTheLightAcrossThem) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    MakeSprite("Ground", {0, -3}, {20, 4}, {1, 1, 1, 1});
    Node* p = engine.CreateNode("Lamp");
    p->SetLocalPosition({3, -3, 0});
    auto* lamp = p->AddComponent<Light2D>();
    lamp->radius = 3;
    Frame();
    Vec2 at = Camera::Main()->WorldToScreen({3, -3, 0});
    // Brightest at the lamp, falling off along the shape, dark beyond the radius.
    int centre = Px(int(at.x), int(at.y)).r, half = Px(int(at.x - 27), int(at.y)).r;
    EXPECT_GT(centre, 230);
    EXPECT_NEAR(half, 128, 20);
    EXPECT_TRUE(Near(Px(int(at.x - 60), int(at.y)), 0, 0, 0, 4));
    EXPECT_TRUE(Near(Px(int(at.x + 60), int(at.y)), 0, 0, 0, 4));
}

// A wide vertical gradient is drawn as tiles of a narrower texture side by side: they must meet
// without a seam and carry the ramp on, mirrored or not.
TEST_F(Render, WideVerticalGradientsShowNoSeams) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    // 20 units at 18 pixels a unit: 360 pixels, past the screen on both sides and over two tiles
    // of 256, which meet in view.
    Sprite* sky = MakeSprite("Sky", {0, 0}, {20, 10}, {1, 1, 1, 1});
    sky->gradientMode = GradientMode::Vertical;
    sky->gradient = Gradient({{0, {0.8f, 0.4f, 0.2f, 1}}, {1, {0.4f, 0.2f, 0.1f, 1}}}, {{0, 1}});
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "mirrored" : "upright");
        sky->flipX = flip;
        Frame();
        int off = 0;
        for (int y = 0; y < 180; ++y) {
            // The dither and the software renderer's texture rounding stay within a few levels; a
            // seam shows the black behind.
            int want = int(std::lround((0.8f - 0.4f * (y + 0.5f) / 180) * 255));
            for (int x = 0; x < 320; ++x) off += std::abs(Px(x, y).r - want) > 4;
        }
        EXPECT_EQ(off, 0);
    }
}

TEST_F(Render, GradientSpritesAreSmoothWithoutBands) {
    MakeCamera({0, 0}, 5, {0, 0, 0, 1});
    // Eight levels over 180 rows: undithered, that is a band every 22 rows.
    Sprite* sky = MakeSprite("Sky", {0, 0}, {20, 10}, {1, 1, 1, 1});
    sky->gradientMode = GradientMode::Vertical;
    sky->gradient = Gradient({{0, {0, 0, 0, 1}}, {1, {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 1}}}, {{0, 1}});
    Frame();
    const auto& px = render->ReadPixels();
    // Strips of eight rows (the dither's period) follow the ramp; bands stray by up to half a level.
    double worst = 0;
    for (int y0 = 0; y0 + 8 <= 176; y0 += 8) {
        double sum = 0;
        for (int y = y0; y < y0 + 8; ++y)
            for (int x = 0; x < 320; ++x) sum += px[(size_t(y) * 320 + x) * 4];
        worst = std::max(worst, std::fabs(sum / (8 * 320) - 8.0 * (y0 + 4) / 180));
    }
    EXPECT_LT(worst, 0.15);
    // A radial one: its centre in the first colour, fading out at the rim of the circle.
    sky->gradientMode = GradientMode::Radial;
    sky->size = {6, 6};
    sky->gradient = Gradient({{0, {1, 0.5f, 0, 1}}}, {{0, 1}, {1, 0}});
    Frame();
    EXPECT_TRUE(Near(Px(160, 90), 255, 128, 0, 4));
    EXPECT_NEAR(Px(160 + 27, 90).r, 128, 12);
    EXPECT_TRUE(Near(Px(160 + 56, 90), 0, 0, 0, 2));
}
