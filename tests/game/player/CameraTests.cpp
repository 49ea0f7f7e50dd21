/*
 * Runs a small engine frame by frame to check the follow camera, its shake and hit-stop, the
 * viewport rectangles for odd screen shapes, the positional shake and the alpha fader. The
 * fixtures build the nodes in SetUp; a test then moves targets or starts an effect, advances a
 * counted number of frames and reads positions, colours or the time scale back. The viewport test
 * builds its own engine, because it needs a platform whose screen size it can change between
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Camera/CameraShake.h"
#include "game/Scripts/Camera/FixedAspectRatioCamera.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "support/GameTestEngine.h"

using namespace game;

namespace {

// The hard-coded frame counts follow from this step: a 0.5 s effect lasts 60 frames, and 0.08 s
// ends within the tenth. Changing it moves those boundaries.
constexpr float kDt = 1.0f / 120.0f;

// Inside this fixture the bare name Camera means the fixture itself, so the engine's component has
// to be written engine::Camera.
class Camera : public testing::Test {
protected:
    void SetUp() override {
        engine::Node* n = engine.CreateNode("Camera");
        n->SetLocalPosition({0, 0, -10});
        n->AddComponent<engine::Camera>();
        cam = n->AddComponent<CameraController>();
    }
    engine::Node* At(float x, float y) {
        engine::Node* n = engine.CreateNode("Target");
        n->SetLocalPosition({x, y, 0});
        return n;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    // World position of the camera's node with the shake offset included, which is why the shake
    // tests can measure the sway here.
    engine::Vec3 Position() const { return cam->GetNode().WorldPosition(); }
    GameTestEngine engine;
    CameraController* cam = nullptr;
};

TEST_F(Camera, FollowsThePlayerWithItsLookAheadAndWeighsTheEnemiesAverage) {
    engine::Node* player = At(100, 10);
    cam->AddLookTarget(player);
    cam->AddLookTarget(player);  // once only
    cam->UpdateFollowOffset(-1);
    // Five seconds let the glide settle to within the 0.01 tolerance.
    Frames(600);
    EXPECT_NEAR(Position().x, 100 - 20, 0.01f);
    EXPECT_NEAR(Position().y, 10, 0.01f);
    EXPECT_NEAR(Position().z, -10, 0.01f);
    // The first target keeps a weight of 0.8 and the other two share 0.2 through their average,
    // (250, 30). The camera should rest at x = 80 + 50 = 130 and y = 8 + 6 = 14.
    cam->AddLookTarget(At(200, 10));
    cam->AddLookTarget(At(300, 50));
    cam->UpdateFollowOffset(0);
    Frames(600);
    EXPECT_NEAR(Position().x, 0.8f * 100 + 0.2f * 250, 0.01f);
    EXPECT_NEAR(Position().y, 0.8f * 10 + 0.2f * 30, 0.01f);
    EXPECT_EQ(cam->followOffset, engine::Vec3(0, 0, 0));
    cam->RemoveLookTarget(player);
    EXPECT_EQ(cam->lookTargets.size(), 2u);
}

TEST_F(Camera, ShakeRequestsWithoutValuesTakeTheDefaultsAndKeepTheLastDirection) {
    // Zero magnitude and zero duration ask for the defaults, while the direction (0, 3) is stored
    // at unit length.
    cam->StartShake(0, engine::Vec2{0, 3}, 0, false);
    EXPECT_FLOAT_EQ(cam->shakeMagnitude, 0.4f);
    EXPECT_FLOAT_EQ(cam->shakeDuration, 0.3f);
    EXPECT_EQ(cam->shakeDirection, engine::Vec2(0, 1));
    // A zero vector has no direction to normalise, so the previous one has to survive.
    cam->StartShake(0.9f, engine::Vec2{0, 0}, 0.5f, false);
    EXPECT_EQ(cam->shakeDirection, engine::Vec2(0, 1));
    EXPECT_FLOAT_EQ(cam->shakeMagnitude, 0.9f);
    EXPECT_FLOAT_EQ(cam->shakeDuration, 0.5f);
    // Only while there is something to follow does the shake advance.
    Frames(10);
    EXPECT_TRUE(cam->isShaking);
    // The ten frames without a target used up none of the 0.5 s. From here 59 frames (0.492 s)
    // leave the shake running and 61 (0.508 s) end it.
    cam->AddLookTarget(At(0, 0));
    Frames(59);
    EXPECT_TRUE(cam->isShaking);
    EXPECT_LE(cam->currentShakeOffset.Length(), 0.9f + 1e-4f);
    Frames(2);
    EXPECT_FALSE(cam->isShaking);
    EXPECT_EQ(cam->currentShakeOffset, engine::Vec2());
}

TEST_F(Camera, AHitStopFreezesTimeOnceAndGivesBackWhatStillRuns) {
    cam->AddLookTarget(At(0, 0));
    engine::Node* player = cam->lookTargets[0].Get();
    // Held across the hit-stop, so that its end must bring back 0.5 rather than a plain 1.
    game::TimeScaleMixer::Source slow = game::TimeScaleMixer::Instance().Add("slow motion", 0.5f);
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
    cam->StartShake(1, std::nullopt, 0, true);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Frames(5);
    player->SetLocalPosition({50, 0, 0});
    // Five frames are already spent. Had this request restarted the 0.08 s, the freeze would last
    // until about frame 15 and the check after frame 10 would fail.
    cam->StartShake(1, std::nullopt, 0, true);  // does not prolong it
    // This reading may itself carry a shake offset of up to 1, so two readings can differ by 2
    // without any following; the bound of 3 leaves some room.
    engine::Vec3 before = Position();
    Frames(3);
    // Frozen: the camera does not follow, but it shakes about where it stood.
    EXPECT_LE(std::fabs(Position().x - before.x), 3 * 1.0f + 1e-4f);
    EXPECT_TRUE(cam->isShaking);
    Frames(2);  // 10 frames: past 0.08 s of real time
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
    EXPECT_FALSE(cam->isHitStopping);
    // At half speed 30 frames are 0.125 s of game time. A gain above 5 is more than the shake
    // alone could produce, so the camera must be following again.
    Frames(30);
    EXPECT_GT(Position().x, before.x + 5);
    slow.Release();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

// A shake sways the view about the point the camera follows, however the hits come: its offsets
// never add up to carry the view off the fighters (a hit-stop froze the glide back, so a hit's
// shake slid the view a screen's third down).
TEST_F(Camera, ShakesSwayTheViewAboutTheFightersAndNeverAddUp) {
    struct Case {
        const char* name;
        bool hitStop;
        bool everyFrame;  // a new shake each frame, as a flurry of hits asks
    };
    for (Case c : {Case{"through a hit-stop", true, false}, Case{"hit after hit", false, true},
                   Case{"hit after hit through hit-stops", true, true}}) {
        SCOPED_TRACE(c.name);
        // The cases share one camera. Replacing the target and placing the camera right on it
        // keeps a glide from being measured as shake.
        cam->lookTargets.clear();
        cam->AddLookTarget(At(30, 12));
        cam->GetNode().SetWorldPosition({30, 12, -10});
        cam->randomness = 0;  // every offset points the same way, down
        cam->hitStopDuration = 0.25f;
        cam->StartShake(2, engine::Vec2{0, -1}, 0.5f, c.hitStop);
        float lowest = 12;
        for (int i = 0; i < 90; ++i) {
            Frames(1);
            if (c.everyFrame) cam->StartShake(2, engine::Vec2{0, -1}, 0.5f, c.hitStop);
            // The shake points straight down, so any sideways movement would be an error.
            EXPECT_NEAR(Position().x, 30, 1e-3f);
            lowest = std::min(lowest, Position().y);
        }
        // One shake of magnitude 2 reaches down to 10 at most; offsets that added up would go
        // lower. The next check keeps the test from passing when nothing shakes at all.
        EXPECT_GE(lowest, 12 - 2 - 1e-3f) << "the shakes added up";
        EXPECT_LT(lowest, 12 - 1) << "it shook";
        cam->StopShake();
        Frames(120);
        EXPECT_NEAR(Position().y, 12, 1e-3f);
    }
}

// The counter's slide stops the camera (speed 0): it stands where it is, rather than gliding on
// at the speed it had.
TEST_F(Camera, AStoppedCameraStandsStill) {
    cam->AddLookTarget(At(0, 0));
    Frames(5);
    cam->lookTargets[0]->SetLocalPosition({40, 0, 0});
    Frames(5);
    // Without real speed built up at this point, standing still afterwards would prove nothing.
    ASSERT_GT(cam->smoothVelocity.x, 10);
    cam->cameraMoveSpeed = 0;
    const engine::Vec3 stopped = Position();
    Frames(30);
    EXPECT_EQ(Position(), stopped);
    cam->cameraMoveSpeed = 7;
    Frames(300);
    EXPECT_NEAR(Position().x, 40, 1e-3f);
}

TEST_F(Camera, LetterboxingKeepsSixteenByNine) {
    auto near = [](engine::Rect a, engine::Rect b) {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.w - b.w) < 1e-5f &&
               std::fabs(a.h - b.h) < 1e-5f;
    };
    const float wide = 16.0f / 9.0f;
    // 4:3 is narrower than 16:9, so the height shrinks to (4/3) / (16/9) = 0.75 and the remaining
    // 0.25 splits into two bars of 0.125.
    EXPECT_TRUE(near(CameraController::LetterboxRect(4.0f / 3), {0, 0.125f, 1, 0.75f}));
    // The controller's own rectangle leaves a wider screen full; the side bars come from
    // FixedAspectRatioCamera, here about 0.119 on each side.
    EXPECT_TRUE(near(CameraController::LetterboxRect(21.0f / 9), {0, 0, 1, 1}));
    EXPECT_TRUE(near(FixedAspectRatioCamera::ViewportFor(21.0f / 9, wide),
                     {(1 - wide / (21.0f / 9)) / 2, 0, wide / (21.0f / 9), 1}));
    EXPECT_TRUE(near(FixedAspectRatioCamera::ViewportFor(4.0f / 3, wide), {0, 0.125f, 1, 0.75f}));
    EXPECT_TRUE(near(FixedAspectRatioCamera::ViewportFor(1280.0f / 720, 1.7777778f), {0, 0, 1, 1}));
}

// The fight scenes' camera: the fixed-aspect keeper, then the controller, on one node.
TEST(CameraViewport, WideScreensHaveSideBarsFromTheFirstFrameAndAfterEveryResize) {
    GameTestEngine engine;
    engine::RunOptions ro;
    ro.headless = true;
    ro.width = 1260;
    ro.height = 540;
    // The engine takes ownership, and the returned pointer is kept to resize the screen later.
    // Installing it before the first frame lets that frame already see 1260x540.
    auto* platform = engine.Install(engine::SystemSlot::Platform, std::make_unique<engine::Platform>(ro));
    engine::Node* n = engine.CreateNode("Main Camera");
    n->SetLocalPosition({0, 0, -10});
    auto* camera = n->AddComponent<engine::Camera>();
    n->AddComponent<FixedAspectRatioCamera>();
    n->AddComponent<CameraController>();
    struct Case {
        int w, h;
        engine::Rect rect;
    };
    const float side = (1 - (16.0f / 9) / (1260.0f / 540)) / 2;
    // The last case returns to the first aspect ratio at twice the pixels, so the same rectangle
    // must come back after the letterboxed and full views.
    for (Case c : {Case{1260, 540, {side, 0, 1 - 2 * side, 1}}, Case{1280, 960, {0, 0.125f, 1, 0.75f}},
                   Case{1280, 720, {0, 0, 1, 1}}, Case{2520, 1080, {side, 0, 1 - 2 * side, 1}}}) {
        platform->SetScreenSize(c.w, c.h);
        engine.RunFrame(kDt);
        const engine::Rect r = camera->rect;
        EXPECT_TRUE(std::fabs(r.x - c.rect.x) < 1e-5f && std::fabs(r.y - c.rect.y) < 1e-5f &&
                    std::fabs(r.w - c.rect.w) < 1e-5f && std::fabs(r.h - c.rect.h) < 1e-5f)
            << c.w << "x" << c.h << ": " << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
}

TEST_F(Camera, ThePositionalShakeStaysWithinItsMagnitudeAndReturnsHome) {
    engine::Node* n = engine.CreateNode("Shaken");
    n->SetLocalPosition({1, 2, 3});
    auto* shake = n->AddComponent<CameraShake>();
    Frames(1);
    // Here the duration comes first and the magnitude second, the reverse of
    // CameraController::StartShake. The 0.2 s are 24 frames: the loop's 20 stay inside the shake
    // and the 10 after it run past its end.
    shake->StartShake(0.2f, 2.0f);
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        engine::Vec3 p = n->LocalPosition();
        EXPECT_LE(std::fabs(p.x - 1), 2.0f);
        EXPECT_EQ(p.z, 3);
    }
    Frames(10);
    EXPECT_EQ(n->LocalPosition(), engine::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(shake->magnitude, 2);  // the replacement stays
}

class Fader : public testing::Test {
protected:
    void SetUp() override {
        engine::Node* n = engine.CreateNode("Fighter");
        a = n->AddComponent<engine::Sprite>();
        engine::Node* child = n->CreateChild("Arm");
        // Kept inactive so the tests can show that the fader also collects sprites on inactive
        // children.
        child->SetActive(false);
        b = child->AddComponent<engine::Sprite>();
        b->color = {0.2f, 0.4f, 0.6f, 0.8f};
        fader = n->AddComponent<AlphaController>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    GameTestEngine engine;
    engine::Sprite *a = nullptr, *b = nullptr;
    AlphaController* fader = nullptr;
};

TEST_F(Fader, AnInstantFadeAppliesAndCallsBackInTheCall) {
    ASSERT_EQ(fader->sprites.size(), 2u);  // the inactive arm too
    bool done = false;
    // The callback captures a local by reference and sets it before FadeOut returns, with no frame
    // run.
    fader->FadeOut(0, std::nullopt, 0, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(a->color.a, 0);
    EXPECT_EQ(b->color, engine::Color(0.2f, 0.4f, 0.6f, 0));
}

TEST_F(Fader, InterruptingRestoresTheAlphasTheLatestFadeStartedFrom) {
    fader->Interrupt();  // nothing running: nothing changes
    EXPECT_EQ(a->color.a, 1);
    fader->FadeOut(1);
    Frames(60);
    float mid = a->color.a;
    EXPECT_NEAR(mid, 0.5f, 0.02f);
    // This second fade starts from mid, so interrupting it must return to mid and not to the 1
    // that the first fade started from.
    fader->FadeTo(1, 1);
    Frames(30);
    EXPECT_GT(a->color.a, mid);
    fader->Interrupt();
    EXPECT_FLOAT_EQ(a->color.a, mid);
    EXPECT_FALSE(fader->IsFading());
    Frames(10);
    EXPECT_FLOAT_EQ(a->color.a, mid);
}

TEST_F(Fader, AnOvershootingCurveIsClampedBetweenStartAndTarget) {
    // Applied raw, the curve would take alpha to 1 - 1.8 = -0.8 halfway and to 1.5 at the end.
    // Clamping holds it within 0 to 1, and the finished fade must still land exactly on 0 although
    // the last key is not 1.
    fader->FadeOut(0.5f, engine::Curve({{0, 0}, {0.5f, 1.8f}, {1, -0.5f}}));
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        EXPECT_GE(a->color.a, 0);
        EXPECT_LE(a->color.a, 1);
    }
    EXPECT_EQ(a->color.a, 0);
}

}  // namespace
