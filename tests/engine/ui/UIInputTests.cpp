// The pointer router, keyboard/gamepad navigation, the widgets' input, and the canvas scale.
#include <optional>
#include <utility>
#include <vector>

#include "UITestSupport.h"
#include "engine/automation/InputScript.h"
#include "engine/input/Actions.h"
#include "engine/render/Camera.h"

using namespace uitest;

namespace {

// Drives widgets through simulated mouse, touch, keyboard and gamepad input and checks the clicks,
// focus, values and notices that result. Tests place widgets in canvas units around the centre
// with y upwards, and Screen() turns such a point into pixels for the pointer. Input is set on a
// device and then Frame() runs, so a press and its release fall in separate steps. Callbacks write
// to locals of the test, which therefore have to outlive the widgets' use of them.
enum class Via { Mouse, Touch };

}  // namespace

// Below spans x -150..150 and Above -50..250, so x 50 lies in both. Above is created second and is
// therefore on top; its group alone decides which of the two counts the click.
TEST_F(UI, ClickGoesToTheTopWidgetUnlessItsGroupLetsThePointerThrough) {
    struct Case {
        Via via;
        bool blocks;
    };
    for (Case c :
         {Case{Via::Mouse, true}, Case{Via::Mouse, false}, Case{Via::Touch, true}, Case{Via::Touch, false}}) {
        SCOPED_TRACE(testing::Message() << (c.via == Via::Mouse ? "mouse" : "touch")
                                        << (c.blocks ? ", blocking" : ", passing through"));
        int below = 0, above = 0;
        UIButton* a = Button(nullptr, "Below", {0, 0}, {300, 200}, &below);
        UIButton* b = Button(nullptr, "Above", {100, 0}, {300, 200}, &above);
        b->GetNode().AddComponent<UIGroup>()->blocksPointer = c.blocks;
        Vec2 at = Screen({50, 0});  // where the two overlap
        if (c.via == Via::Mouse) {
            MouseClick(at);
        } else {
            // Finger 3 is the only one down, so a touch need not have id 0 to click.
            Input().Touchscreen().Touch(3, TouchPhase::Began, at.x, at.y);
            Frame();
            Input().Touchscreen().Touch(3, TouchPhase::Ended, at.x, at.y);
            Frame(2);
        }
        EXPECT_EQ(above, c.blocks ? 1 : 0);
        EXPECT_EQ(below, c.blocks ? 0 : 1);
        // Both buttons must be gone before the next case: they hold the addresses of this round's
        // counters, and an old button could cover the new pair.
        Object::Destroy(&a->GetNode());
        Object::Destroy(&b->GetNode());
        Frame();
    }
}

TEST_F(UI, ClicksNeedTheReleaseOnThePressedWidget) {
    int clicks = 0, other = 0;
    Button(nullptr, "Play", {0, 0}, {300, 200}, &clicks);
    Button(nullptr, "Quit", {0, 300}, {300, 200}, &other);
    MouseTo(Screen({0, 0}));
    Frame();
    MouseButton(true);
    Frame();
    // Play covers y -100..100 and Quit 200..400, so the release lands on a live button and not on
    // empty ground. Quit still gets no click, as the press did not begin there.
    MouseTo(Screen({0, 300}));  // slides onto another button before letting go
    Frame();
    MouseButton(false);
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(other, 0);
    // A disabled button takes the click (it is on top) but does nothing.
    auto* play = canvasNode->FindChild("Play")->Find<UIButton>();
    play->interactable = false;
    MouseClick(Screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    // The count goes to exactly 1 afterwards, so the click made while disabled was dropped, not
    // kept for later.
    play->interactable = true;
    MouseClick(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
}

// A click by name looks up the widget but presses at its place on the screen, so whatever lies on
// top there receives it.
TEST_F(UI, ScriptClicksByNameGoThroughWhatCoversTheWidget) {
    int below = 0, above = 0;
    Button(nullptr, "TeachMode", {0, 0}, {300, 200}, &below);
    Frame();
    EXPECT_TRUE(ScriptClicks::Click("TeachMode"));
    EXPECT_EQ(below, 1);
    UIImage* fade = Image(nullptr, "FadePanel", {0, 0}, {1920, 1080}, {0, 0, 0, 1});
    // The panel is given a button so that the click it intercepts can be counted.
    UIButton* cover = fade->GetNode().AddComponent<UIButton>();
    cover->onClick.Add(Callback<void()>::Lambda([&above] { ++above; }));
    // Still true although TeachMode gets nothing: the result tells that the named widget was
    // found, not that it reacted.
    EXPECT_TRUE(ScriptClicks::Click("TeachMode"));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
    // The cover goes first, so the false below is due to TeachMode's own state.
    fade->GetNode().SetActive(false);
    canvasNode->FindChild("TeachMode")->SetActive(false);
    EXPECT_FALSE(ScriptClicks::Click("TeachMode")) << "an inactive widget is no target";
    EXPECT_FALSE(ScriptClicks::Click("NoSuchWidget"));
}

TEST_F(UI, PointOfAWidgetIsWhereAPressReachesIt) {
    // Widgets away from the screen centre, and two of one name: the topmost one counts.
    struct Case {
        const char* name;
        Vec2 at, size;
    } cases[] = {{"Left", {-600, 300}, {200, 100}},
                 {"Right", {700, -350}, {120, 240}},
                 {"Twin", {0, 0}, {80, 80}},
                 {"Twin", {-200, -100}, {80, 80}}};
    // One counter for each widget, as the name alone cannot tell the twins apart.
    int clicks[4] = {};
    for (int i = 0; i < 4; ++i) Button(nullptr, cases[i].name, cases[i].at, cases[i].size, &clicks[i]);
    Frame();
    // Index 2 is left out because "Twin" resolves to the later one, index 3. The twins do not
    // overlap (x -40..40 and -240..-160), so a click can reach only one of them.
    for (int i : {0, 1, 3}) {
        std::optional<Vec2> p = UISystem::Get().PointOf(cases[i].name);
        ASSERT_TRUE(p) << cases[i].name;
        // For these uncovered widgets the point is the centre, in screen pixels.
        Vec2 want = Screen(cases[i].at);
        EXPECT_NEAR(p->x, want.x, 0.01f) << cases[i].name;
        EXPECT_NEAR(p->y, want.y, 0.01f) << cases[i].name;
        // Clicking the returned point shows that it really reaches the widget, beyond matching the
        // arithmetic.
        MouseClick(*p);
        EXPECT_EQ(clicks[i], 1) << cases[i].name;
    }
    EXPECT_EQ(clicks[2], 0) << "the twin drawn first is not the one pointed at";
    canvasNode->FindChild("Left")->SetActive(false);
    EXPECT_FALSE(UISystem::Get().PointOf("Left")) << "an inactive widget has no point";
    EXPECT_FALSE(UISystem::Get().PointOf("NoSuchWidget"));
}

TEST_F(UI, DraggingASliderSetsItsValueWithOneNoticePerChange) {
    UIImage* track = Image(nullptr, "Volume", {0, 0}, {400, 40}, {0.3f, 0.3f, 0.3f, 1});
    auto* slider = track->GetNode().AddComponent<UISlider>();
    // The fill has no size of its own; its extent comes from the anchors, which the slider moves.
    UIImage* fill = Image(&track->GetNode(), "Fill", {0, 0}, {0, 0}, {1, 0, 0, 1});
    slider->fillRect = fill->Find<UIRect>();
    std::vector<float> notices;
    slider->onValueChanged.Add(Callback<void(float)>::Lambda([&notices](float v) { notices.push_back(v); }));
    // The track spans x -200..200 canvas units.
    auto at = [](float fraction) { return Screen({-200 + 400 * fraction, 0}); };
    MouseTo(at(0.25f));
    Frame();
    MouseButton(true);
    Frame();
    // The press at 0.25 gives the first notice, then 0.5 and 0.75 one each. 1.3 is clamped to 1
    // and gives the fourth; the repeated 0.5 and the 1.5, clamped to 1 again, give none. At 1.3
    // the pointer is at x 320, off the track, so the drag holds on to the slider outside its
    // rectangle.
    for (float f : {0.5f, 0.5f, 0.75f, 1.3f, 1.5f}) {  // a repeat, then past the end twice
        MouseTo(at(f));
        Frame();
    }
    MouseButton(false);
    Frame();
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_NEAR(notices[0], 0.25f, 0.01f);
    EXPECT_NEAR(notices[1], 0.5f, 0.01f);
    EXPECT_NEAR(notices[2], 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(notices[3], 1.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    // With the value at 1 the fill's upper anchor reaches the track's far corner.
    EXPECT_EQ(fill->Find<UIRect>()->anchorMax, Vec2(1, 1)) << "the fill follows the value";
    slider->SetValue(1.0f);
    EXPECT_EQ(notices.size(), 4u) << "setting the same value is no change";
}

TEST_F(UI, KeyboardMovesTheFocusBetweenButtonsAndEnterClicksIt) {
    int left = 0, right = 0;
    UIButton* a = Button(nullptr, "Left", {-300, 0}, {300, 150}, &left);
    UIButton* b = Button(nullptr, "Right", {300, 0}, {300, 150}, &right);
    Frame();
    UISystem& ui = UISystem::Get();
    EXPECT_EQ(ui.Focused(), nullptr);
    Key("rightArrow");  // the first move focuses the top-left widget
    EXPECT_EQ(ui.Focused(), a);
    EXPECT_TRUE(ui.FocusVisible());
    Key("rightArrow");
    EXPECT_EQ(ui.Focused(), b);
    Key("rightArrow");  // nothing further right: the focus stays
    EXPECT_EQ(ui.Focused(), b);
    Key("enter");
    EXPECT_EQ(right, 1);
    EXPECT_EQ(left, 0);
    // The letter a moves left like the arrow, and space below submits like enter.
    Key("a");
    EXPECT_EQ(ui.Focused(), a);
    Key("space");
    EXPECT_EQ(left, 1);
    // A covered widget is not a place for the focus.
    Image(nullptr, "Dialog", {300, 0}, {500, 400}, {0, 0, 0, 1});
    // The dialog spans x 50..550 and y -200..200 and hides all of Right, so the move finds no
    // target and the focus stays on Left.
    Key("rightArrow");
    EXPECT_EQ(ui.Focused(), a);
    // A mouse press moves the focus without showing the frame.
    MouseClick(Screen({-300, 0}));
    EXPECT_EQ(ui.Focused(), a);
    EXPECT_FALSE(ui.FocusVisible());
    // The mouse press that moved the focus was also a full click: one from space, one from the
    // mouse.
    EXPECT_EQ(left, 2);
}

// Suspended (a demo behind a menu), the widgets take nothing: a mouse press held meanwhile is let go
// without a click, keys move no focus, a press by name is dropped once its notice is told, and a
// key still held when the suspension ends is no new press.
TEST_F(UI, ASuspendedInterfaceTakesNoInput) {
    int clicks = 0, heard = 0;
    UIButton* play = Button(nullptr, "Play", {0, 0}, {300, 200}, &clicks);
    Frame();
    UISystem& ui = UISystem::Get();
    ui.onSuspendedPress.Add(Callback<void()>::Lambda([&heard] { ++heard; }));
    MouseTo(Screen({0, 0}));
    // Pressed before the suspension and released during it, so the button sees the start of a
    // click but must not complete it.
    MouseButton(true);
    Frame();
    ui.SetInputSuspended(true);
    MouseButton(false);
    Frame();
    Key("rightArrow");
    Key("enter");
    EXPECT_TRUE(ScriptClicks::Click("Play"));  // the widget is there
    // Exactly one, so the mouse release and the two keys told no notice; only the press by name
    // did.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ui.Focused(), play);  // from the press before, not drawn
    EXPECT_FALSE(ui.FocusVisible());

    // SetKey holds enter down across the end of the suspension, where Key would press and let go
    // at once.
    Input().Keyboard().SetKey("enter", true);
    Frame();
    ui.SetInputSuspended(false);
    Frame(2);
    EXPECT_EQ(clicks, 0);
    // The key has to come up before the next press can count as new.
    Input().Keyboard().SetKey("enter", false);
    Frame();
    Key("enter");
    EXPECT_EQ(clicks, 1);
    MouseClick(Screen({0, 0}));
    EXPECT_EQ(clicks, 2);
}

TEST_F(UI, AGivenActionMapDrivesNavigationAndCancel) {
    // The map gives navigation and submit to the gamepad only. Cancel is bound by usage on any
    // device, which is how the escape key below still reaches it.
    auto asset = InputActionAsset::FromJson(R"({
      "version": 1, "name": "Game",
      "maps": [{"name": "UI",
        "actions": [{"name": "Navigate", "type": "passThrough", "expectedControl": "Vector2"},
                    {"name": "Submit", "type": "button"}, {"name": "Cancel", "type": "button"}],
        "bindings": [{"path": "<Gamepad>/dpad", "action": "Navigate"},
                     {"path": "<Gamepad>/buttonSouth", "action": "Submit"},
                     {"path": "*/{Cancel}", "action": "Cancel"}]}]})");
    int top = 0, bottom = 0, cancels = 0;
    Button(nullptr, "Top", {0, 200}, {300, 150}, &top);
    UIButton* b = Button(nullptr, "Bottom", {0, -200}, {300, 150}, &bottom);
    UISystem& ui = UISystem::Get();
    ui.UseActionMap(asset->FindActionMap("UI"));
    ui.onCancel.Add(Callback<void()>::Lambda([&cancels] { ++cancels; }));
    Key("downArrow");
    EXPECT_EQ(ui.Focused(), nullptr) << "the built-in keys are off while a map is given";
    // Lets go after each press; without that the second dpad/down would not be a new move.
    auto pad = [this](const char* button) {
        Input().Gamepad().SetButton(button, true);
        Frame();
        Input().Gamepad().SetButton(button, false);
        Frame();
    };
    // With nothing focused, the first move lands on Top and the second goes down to Bottom.
    pad("dpad/down");
    pad("dpad/down");
    EXPECT_EQ(ui.Focused(), b);
    pad("buttonSouth");
    EXPECT_EQ(bottom, 1);
    EXPECT_EQ(top, 0);
    Key("escape");
    EXPECT_EQ(cancels, 1);
    // The interface lets go of the map before the asset it came from is destroyed.
    ui.UseActionMap(nullptr);
    asset.reset();
    Key("upArrow");
    EXPECT_NE(ui.Focused(), b) << "back on the built-in keys";
}

TEST_F(UI, PointerNoticesCarryThePointerAndItsPosition) {
    struct Note {
        // A capital letter marks a press on that pad, the small one a release.
        char what;
        int id;
        Vec2 at;
    };
    std::vector<Note> notes;
    auto pad = [&](const char* name, Vec2 at) {
        Node* n = Image(nullptr, name, at, {300, 300}, {1, 1, 1, 0.2f})->NodePtr();
        auto& ev = UIPointerEvents::On(*n);
        // Copied into the callbacks, because this local is gone by the time a touch arrives.
        char tag = name[0];
        ev.onPointerDown.Add(
            Callback<void(const PointerEvent&)>::Lambda([&notes, tag](const PointerEvent& e) {
                notes.push_back({tag, e.pointerId, e.position});
            }));
        ev.onPointerUp.Add(Callback<void(const PointerEvent&)>::Lambda([&notes, tag](const PointerEvent& e) {
            // In ASCII a small letter is its capital plus 32: 'L' is 76, 'l' is 108.
            notes.push_back({char(tag + 32), e.pointerId, e.position});
        }));
    };
    pad("L", {-400, 0});
    pad("R", {400, 0});
    // The second point is off the pad's centre by (20, 10), so the position check would fail if a
    // notice carried the widget's centre instead of the pointer's place.
    Vec2 l = Screen({-400, 0}), r = Screen({420, 10});
    auto& touch = Input().Touchscreen();
    touch.Touch(0, TouchPhase::Began, l.x, l.y);
    touch.Touch(1, TouchPhase::Began, r.x, r.y);
    Frame();
    // Finger 1 lifts while finger 0 stays down, so the expected order is L, R, r, l and each
    // release must find its own pad by id.
    touch.Touch(1, TouchPhase::Ended, r.x, r.y);
    Frame(2);
    touch.Touch(0, TouchPhase::Ended, l.x, l.y);
    Frame(2);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].what, 'L');
    EXPECT_EQ(notes[0].id, 0);
    EXPECT_EQ(notes[1].what, 'R');
    EXPECT_EQ(notes[1].id, 1);
    EXPECT_EQ(notes[1].at, r);
    EXPECT_EQ(notes[2].what, 'r');
    EXPECT_EQ(notes[2].id, 1);
    EXPECT_EQ(notes[3].what, 'l');
}

TEST_F(UI, ScrollViewClipsAndScrollsItsContent) {
    // A view over y -100..100 with content 1000 tall hanging from its top edge.
    UIImage* view = Image(nullptr, "View", {0, 0}, {400, 200}, {0.2f, 0.2f, 0.2f, 1});
    auto* scroll = view->GetNode().AddComponent<UIScrollView>();
    Node* content = Box(&view->GetNode(), "Content", {0, 0}, {400, 1000});
    auto* cr = content->Find<UIRect>();
    // Hung from the top centre, the content has an anchored y of 0 when its top meets the view's
    // top, and the value grows as it scrolls up.
    cr->anchorMin = cr->anchorMax = cr->pivot = {0.5f, 1};
    scroll->content = cr;
    int clicks = 0;
    // 350 below the content's top, which is at y 100, gives -250.
    UIButton* deep = Button(content, "Deep", {0, -350}, {300, 100}, &clicks);  // at y -250: below the view
    auto* dr = deep->Find<UIRect>();
    dr->anchorMin = dr->anchorMax = {0.5f, 1};
    Frame();
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 1);
    EXPECT_EQ(UISystem::Get().HitTest(Screen({0, -250})), nullptr)
        << "content outside the view takes no pointer";
    // The pointer rests over the view so that the wheel goes to it.
    MouseTo(Screen({0, 0}));
    Frame();
    for (int i = 0; i < 3; ++i) {
        Input().Mouse().Scroll(0, -1);
        Frame();
    }
    // Three steps move 180, so 60 each, and the button rises from -250 to -70, inside the view's
    // -100..100.
    EXPECT_FLOAT_EQ(cr->AnchoredPosition().y, 180);
    MouseClick(Screen({0, -70}));  // the button has come up into the view
    EXPECT_EQ(clicks, 1);
    for (int i = 0; i < 30; ++i) {
        Input().Mouse().Scroll(0, -1);
        Frame();
    }
    // Thirty more steps would add 1800, but travel ends at the content's height less the view's:
    // 1000 - 200 = 800.
    EXPECT_FLOAT_EQ(cr->AnchoredPosition().y, 800) << "the content's bottom stops at the view's bottom";
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0);
}

TEST_F(UI, TextFieldTakesTypedTextUntilEnter) {
    UIImage* box = Image(nullptr, "Name", {0, 0}, {600, 100}, {0.2f, 0.2f, 0.25f, 1});
    auto* field = box->GetNode().AddComponent<UITextField>();
    field->textLabel = Box(&box->GetNode(), "Text", {0, 0}, {580, 100})->AddComponent<UILabel>();
    field->characterLimit = 3;
    std::vector<std::string> ended;
    field->onEndEdit.Add(
        Callback<void(const std::string&)>::Lambda([&ended](const std::string& t) { ended.push_back(t); }));
    MouseClick(Screen({0, 0}));
    ASSERT_TRUE(field->IsEditing());
    // Four characters in 8 bytes of UTF-8 (3 + 3 + 1 + 1). The b is dropped as the fourth
    // character; a limit of 3 bytes would have kept only the first.
    UISystem::Get().TypeText("杀气ab");  // the limit counts characters, not bytes
    EXPECT_EQ(field->GetText(), "杀气a");
    Key("backspace");
    // The second backspace takes off a character of three bytes whole, leaving valid UTF-8.
    Key("backspace");
    EXPECT_EQ(field->GetText(), "杀");
    // A key press adds no letter either: text comes in through TypeText, so the field still holds
    // one character when enter ends the edit.
    Key("d");  // typing keys do not navigate
    Key("enter");
    EXPECT_FALSE(field->IsEditing());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "杀");
    EXPECT_EQ(field->textLabel->text, "杀");
}

TEST_F(UI, CanvasScalesWithTheScreenAndKeepsAnchoredCorners) {
    struct Case {
        int w, h;
        float match, scale;
    };
    // The scale runs from the width ratio at match 0 to the height ratio at match 1. For 1280x1024
    // against 1920x1080 these are 0.6667 and 0.9481; at 0.5 the result is their geometric mean,
    // sqrt(0.6667 * 0.9481) = 0.795, where a plain average would give 0.807.
    const Case cases[] = {{960, 540, 0.5f, 0.5f},
                          {1920, 1080, 0, 1},
                          {1280, 1024, 0, 0.6667f},
                          {1280, 1024, 1, 0.9481f},
                          {1280, 1024, 0.5f, 0.795f}};
    Node* corner = Box(nullptr, "Pause", {0, 0}, {100, 100});
    auto* r = corner->Find<UIRect>();
    // Pinned by its own top-right corner to the canvas's, so the box must touch that corner at any
    // size.
    r->anchorMin = r->anchorMax = r->pivot = {1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        canvas->matchWidthOrHeight = c.match;
        render->Resize(c.w, c.h);
        Frame();
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 0.001f);
        // Screen y grows downwards from the top. At 960x540 the side is 50, so the box covers x
        // 910..960 and y 0..50: (911, 49) is inside and (908, 25) is outside.
        float side = 100 * c.scale;
        EXPECT_TRUE(r->ContainsScreenPoint({c.w - 1.0f, 1}));
        EXPECT_TRUE(r->ContainsScreenPoint({c.w - side + 1, side - 1}));
        EXPECT_FALSE(r->ContainsScreenPoint({c.w - side - 2, side / 2}));
        EXPECT_FALSE(r->ContainsScreenPoint({c.w / 2.0f, c.h / 2.0f}));
    }
}

TEST_F(UI, WorldCanvasFollowsTheCamera) {
    Node* camNode = engine.CreateNode("Camera");
    camNode->SetLocalPosition({1, 0, -10});
    camNode->AddComponent<Camera>()->orthographicSize = 5;  // 54 pixels per world unit
    Node* bar = engine.CreateNode("OverheadBar");
    bar->SetLocalPosition({3, 2, 0});
    bar->SetLocalScale({0.01f, 0.01f, 1});  // 100 canvas units per world unit
    auto* wc = bar->AddComponent<UICanvas>();
    wc->renderMode = UICanvasMode::World;
    // At 0.01 world units per canvas unit, 200 x 40 becomes 2 x 0.4 world units, or 108 x 21.6
    // pixels.
    wc->referenceResolution = {200, 40};
    Node* fill = Box(bar, "Fill", {0, 0}, {200, 40});
    // Anchors at opposite corners with no size delta stretch the fill over the whole canvas,
    // replacing the size given to Box.
    fill->Find<UIRect>()->anchorMin = {0, 0};
    fill->Find<UIRect>()->anchorMax = {1, 1};
    fill->Find<UIRect>()->sizeDelta = {0, 0};
    fill->AddComponent<UIImage>()->color = {0, 1, 0, 1};
    Frame();
    Vec2 centre = camNode->Find<Camera>()->WorldToScreen(Vec3{3, 2, 0});
    // The bar is at x 3 and the camera at x 1, so the bar shows two units, 108 pixels, right of
    // the middle.
    EXPECT_NEAR(centre.x, kW / 2 + 2 * 54, 0.5f);
    EXPECT_GT(Px(centre).g, 200);
    EXPECT_GT(Px({centre.x + 52, centre.y}).g, 200) << "two world units wide: 108 pixels";
    // Half the width is 54 pixels, so 52 is still on the bar and 56 is past its end.
    EXPECT_LT(Px({centre.x + 56, centre.y}).g, 50);
    EXPECT_TRUE(fill->Find<UIRect>()->ContainsScreenPoint({centre.x - 50, centre.y + 9}));
    // Half the height is 10.8 pixels: 9 is inside, 12 is not.
    EXPECT_FALSE(fill->Find<UIRect>()->ContainsScreenPoint({centre.x, centre.y + 12}));
    // The test hands the canvas no camera; it finds the one in the scene by itself.
    EXPECT_EQ(wc->PointerCamera(), camNode->Find<Camera>());
}
