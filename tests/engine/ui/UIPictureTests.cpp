// What the canvas draws: fills, text, group alpha, and a whole panel for the eye.
#include <filesystem>

#include "UITestSupport.h"
#include "engine/core/Log.h"
#include "support/Scratch.h"

using namespace uitest;

namespace {

// Renders widgets with the software backend and reads the pixels back, so that what is drawn is
// checked and not just the widgets' fields. Tests change a widget, run a frame to have it drawn,
// then sample single pixels or count the bright ones in an area; a pixel counts as lit by its red
// channel alone, which suits white shapes on a dark screen. The checks cover partial fills, label
// glyphs with the cache of rendered texts, nested group alpha, and a full menu that is also saved
// as a picture.
bool Lit(Color32 c) {
    return c.r > 128;
}

// Lit pixels per quadrant of a screen rectangle (TL, TR, BL, BR), as fractions of a quadrant.
std::array<float, 4> QuadrantCoverage(RenderSystem& r, Rect px) {
    std::array<int, 4> lit{};
    // Halving in whole pixels drops the last column or row of an odd size, and the loops stop at 2
    // * qw and 2 * qh to match. The rectangle must be at least two pixels each way, or there is no
    // area to divide by.
    int qw = int(px.w) / 2, qh = int(px.h) / 2;
    for (int y = 0; y < 2 * qh; ++y)
        for (int x = 0; x < 2 * qw; ++x)
            if (Lit(r.PixelAt(int(px.x) + x, int(px.y) + y))) ++lit[(y >= qh ? 2 : 0) + (x >= qw ? 1 : 0)];
    std::array<float, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = float(lit[i]) / float(qw * qh);
    return out;
}

}  // namespace

TEST_F(UI, FilledImagesShowTheirShare) {
    struct Case {
        const char* name;
        UIImageShape shape;
        UIFillMethod method;
        UIFillOrigin origin;
        bool clockwise;
        float amount;
        std::array<float, 4> expected;  // TL, TR, BL, BR
    };
    // A radial fill sweeps round the centre from its origin, a quarter turn per quadrant.
    // Clockwise from the left, three quarters pass through top left, top right and bottom right
    // and leave the bottom left dark. Anticlockwise from the bottom, the first quarter is the
    // bottom right. The rounded case expects a little under 1 because its corners are cut away.
    const Case cases[] = {
        {"half from the left",
         UIImageShape::Rectangle,
         UIFillMethod::Horizontal,
         UIFillOrigin::Left,
         true,
         0.5f,
         {1, 0, 1, 0}},
        {"half from the right",
         UIImageShape::Rectangle,
         UIFillMethod::Horizontal,
         UIFillOrigin::Right,
         true,
         0.5f,
         {0, 1, 0, 1}},
        {"half from the top",
         UIImageShape::Rectangle,
         UIFillMethod::Vertical,
         UIFillOrigin::Top,
         true,
         0.5f,
         {1, 1, 0, 0}},
        {"quarter clockwise from the top",
         UIImageShape::Rectangle,
         UIFillMethod::Radial,
         UIFillOrigin::Top,
         true,
         0.25f,
         {0, 1, 0, 0}},
        {"quarter anticlockwise from the bottom",
         UIImageShape::Rectangle,
         UIFillMethod::Radial,
         UIFillOrigin::Bottom,
         false,
         0.25f,
         {0, 0, 0, 1}},
        {"three quarters clockwise from the left",
         UIImageShape::Rectangle,
         UIFillMethod::Radial,
         UIFillOrigin::Left,
         true,
         0.75f,
         {1, 1, 0, 1}},
        {"rounded, half from the left",
         UIImageShape::RoundedRectangle,
         UIFillMethod::Horizontal,
         UIFillOrigin::Left,
         true,
         0.5f,
         {0.97f, 0, 0.97f, 0}},
    };
    UIImage* img = Image(nullptr, "Bar", {0, 0}, {400, 200}, {1, 1, 1, 1});
    img->cornerRadius = 20;
    // The image's 400x200 canvas units are 200x100 pixels here, with the top left at (380, 220). A
    // quadrant is thus 100x50 pixels.
    Rect px{Screen({-200, 100}).x, Screen({-200, 100}).y, 200, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One image serves all the cases, so shape, method, origin, direction and amount are set
        // anew each time and nothing carries over from the case before.
        img->shape = c.shape;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->SetFillAmount(c.amount);
        Frame();
        auto got = QuadrantCoverage(*render, px);
        for (int q = 0; q < 4; ++q) EXPECT_NEAR(got[q], c.expected[q], 0.03f) << "quadrant " << q;
    }
    // The horizontal half ends at half the width, to the pixel.
    img->shape = UIImageShape::Rectangle;
    img->fillMethod = UIFillMethod::Horizontal;
    img->fillOrigin = UIFillOrigin::Left;
    img->SetFillAmount(0.5f);
    Frame();
    // The bar covers columns 380..579. Half of that ends with column 479, so offset 99 is lit and
    // offset 100 is not.
    EXPECT_TRUE(Lit(render->PixelAt(int(px.x) + 99, int(px.y) + 50)));
    EXPECT_FALSE(Lit(render->PixelAt(int(px.x) + 100, int(px.y) + 50)));
}

TEST_F(UI, LabelDrawsChineseGlyphsAndCachesTheText) {
    Node* n = Box(nullptr, "Title", {0, 0}, {800, 160});
    auto* label = n->AddComponent<UILabel>();
    label->text = "杀气 ShaQi";
    label->fontSize = 96;  // 48 px on this screen
    Frame();
    // A label's text is rendered once and kept by the UI system, and the count shows how many such
    // texts are held.
    ASSERT_EQ(UISystem::Get().CachedTextCount(), 1u);
    const Rect& tr = label->LastTextRect();
    ASSERT_GT(tr.w, 0);
    // The text starts at the left edge: the first two glyphs (each about one em wide) are the
    // Chinese ones.
    Vec2 topLeft = Screen({tr.x, tr.y + tr.h});
    // Only the first two em widths, 96 pixels, are counted. The text rectangle is in canvas units,
    // so half its height is the number of pixel rows.
    int em = 48, lit = 0, total = 0;
    for (int y = 0; y < int(tr.h * 0.5f); ++y)
        for (int x = 0; x < 2 * em; ++x, ++total)
            if (Lit(render->PixelAt(int(topLeft.x) + x, int(topLeft.y) + y))) ++lit;
    // The two limits fence in real strokes: missing glyphs would leave the area nearly dark, and a
    // solid block or placeholder would fill it. Between a tenth and seven tenths must be lit.
    EXPECT_GT(lit, total / 10) << "no glyph strokes where 杀气 is drawn";
    EXPECT_LT(lit, total * 7 / 10) << "a filled block, not glyphs";

    Frame(3);
    EXPECT_EQ(UISystem::Get().CachedTextCount(), 1u) << "the same text is rendered once";
    label->text = "ShaQi";
    Frame();
    // The old text stays in the cache for a while after the label has changed, so both are counted
    // here. After 200 more frames, about 1.7 seconds at this step, only the shown one is left.
    EXPECT_EQ(UISystem::Get().CachedTextCount(), 2u);
    Frame(200);
    EXPECT_EQ(UISystem::Get().CachedTextCount(), 1u) << "texts no longer shown are let go";
}

// Red is drawn at full strength with no red behind it, so the red channel reads directly as the
// product of the alphas: 255, then 128 with one group at a half, then 64 with both.
TEST_F(UI, GroupAlphaMultipliesEverythingBelow) {
    Node* outer = Box(nullptr, "Outer", {0, 0}, {400, 400});
    auto* g1 = outer->AddComponent<UIGroup>();
    Node* inner = Box(outer, "Inner", {0, 0}, {400, 400});
    auto* g2 = inner->AddComponent<UIGroup>();
    Image(inner, "Red", {0, 0}, {200, 200}, {1, 0, 0, 1});
    Vec2 at = Screen({0, 0});
    Frame();
    EXPECT_NEAR(Px(at).r, 255, 2);
    g1->alpha = 0.5f;
    Frame();
    EXPECT_NEAR(Px(at).r, 128, 3);
    g2->alpha = 0.5f;
    Frame();
    EXPECT_NEAR(Px(at).r, 64, 3);
    // Ignoring the parents drops the outer half from the product but keeps the group's own, which
    // brings the value back to 128 and not to 255.
    g2->ignoreParentGroups = true;
    Frame();
    EXPECT_NEAR(Px(at).r, 128, 3);
}

// A small menu: a panel, a title, two buttons (one focused), a half slider, a radial ring and a
// toggle, written to a PNG to look at.
TEST_F(UI, PanelPicture) {
    auto* bg = Image(nullptr, "Panel", {0, 0}, {1200, 800}, {0.12f, 0.1f, 0.14f, 0.95f});
    bg->shape = UIImageShape::RoundedRectangle;
    bg->cornerRadius = 40;
    Node* panel = &bg->GetNode();
    auto* title = Box(panel, "Title", {0, 300}, {1000, 120})->AddComponent<UILabel>();
    title->text = "杀气 ShaQi — 设置 Settings";
    title->fontSize = 72;
    title->alignment = UITextAlign::Center;
    title->color = {1, 0.9f, 0.75f, 1};
    int clicks = 0;
    for (int i = 0; i < 2; ++i) {
        // The buttons stand at x -250 and 250. Teach is the one further left, which makes it the
        // widget the first arrow key focuses.
        UIButton* b = Button(panel, i ? "Endless" : "Teach", {-250.0f + 500 * i, 120}, {400, 110}, &clicks);
        auto* img = b->Find<UIImage>();
        img->shape = UIImageShape::RoundedRectangle;
        img->cornerRadius = 24;
        auto* l = Box(&b->GetNode(), "Text", {0, 0}, {400, 110})->AddComponent<UILabel>();
        l->text = i ? "无尽 Endless" : "教学 Tutorial";
        l->fontSize = 44;
        l->alignment = UITextAlign::Center;
    }
    auto* track = Image(panel, "Volume", {0, -60}, {800, 40}, {0.3f, 0.3f, 0.35f, 1});
    track->shape = UIImageShape::RoundedRectangle;
    auto* slider = track->GetNode().AddComponent<UISlider>();
    UIImage* fill = Image(&track->GetNode(), "Fill", {0, 0}, {0, 0}, {0.85f, 0.3f, 0.25f, 1});
    fill->shape = UIImageShape::RoundedRectangle;
    slider->fillRect = fill->Find<UIRect>();
    UIImage* handle = Image(&track->GetNode(), "Handle", {0, 0}, {60, 20}, {1, 1, 1, 1});
    handle->shape = UIImageShape::Ellipse;
    slider->handleRect = handle->Find<UIRect>();
    // Puts the fill and the handle at the middle without sending a change notice.
    slider->SetValueWithoutNotify(0.5f);
    auto* ring = Image(panel, "Cooldown", {-350, -250}, {160, 160}, {0.4f, 0.8f, 1, 1});
    ring->shape = UIImageShape::Ellipse;
    ring->fillMethod = UIFillMethod::Radial;
    ring->fillOrigin = UIFillOrigin::Top;
    ring->SetFillAmount(0.7f);
    auto* hp = Image(panel, "Health", {150, -250}, {600, 50}, {0.8f, 0.15f, 0.15f, 1});
    hp->fillMethod = UIFillMethod::Horizontal;
    hp->SetFillAmount(0.4f);
    // A key is used and not the mouse because a mouse press would move the focus without showing
    // its frame, and the frame is sampled below.
    Key("rightArrow");  // focus lands on the first button
    Frame();
    ASSERT_NE(UISystem::Get().Focused(), nullptr);
    auto file = ScratchPath("shaqi_ui_panel.png");
    std::string error;
    ASSERT_TRUE(render->SaveScreenshot(file.string(), &error)) << error;
    // The fill ends at 40 % of the health bar; the focus frame surrounds the focused button.
    Rect bar{Screen({-150, 0}).x, Screen({0, -250}).y, 300, 25};
    // The bar starts at pixel 405 and is 300 wide, so 40 % ends 120 pixels in. The samples lie 10
    // pixels to either side of that edge, on the bar's middle row.
    EXPECT_GT(Px({bar.x + 110, bar.y}).r, 150);
    EXPECT_LT(Px({bar.x + 130, bar.y}).r, 60);
    Vec2 frameAt = Screen({-250 - 200, 120});
    // Teach's left edge is at pixel 255. Four pixels further left is outside the button and over
    // the dark panel, so a bright yellowish colour there can only come from the focus frame.
    Color32 f = Px({frameAt.x - 4, frameAt.y});
    EXPECT_GT(f.r, 200);
    EXPECT_GT(f.g, 150);
    EXPECT_LT(f.b, 140);
}
