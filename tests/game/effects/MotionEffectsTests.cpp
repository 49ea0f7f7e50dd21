// Speed lines, bone blur, the wavering trail, the break burst, the blur material and the layer blur,
// each with the effect switches as they are when the scene starts and later.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/render/LineStrip.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/render/Sprite.h"
#include "engine/render/Trail.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Effect/BlurMatSetting.h"
#include "game/Scripts/Effect/Bone.h"
#include "game/Scripts/Effect/BoneEffect.h"
#include "game/Scripts/Effect/ImpulseEffect.h"
#include "game/Scripts/Effect/LayerBlurManager.h"
#include "game/Scripts/Effect/RibbonTrailEffect.h"
#include "game/Scripts/Effect/StickController.h"
#include "game/Scripts/Effect/StickEffect.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "support/GameTestEngine.h"

namespace {

using namespace game;
using engine::Vec3;

// At 120 frames a second, frame counts convert easily to time: the 12 frames run in the trail test
// are 0.1 s.
constexpr float kDt = 1.0f / 120.0f;

// The switches are static and outlive a test and its engine, so they are turned on both before and
// after: a test that leaves one off cannot change the next. gtest builds a new fixture, and so a
// new engine, for each test.
class Effects : public ::testing::Test {
protected:
    void SetUp() override { Switches(true); }
    void TearDown() override { Switches(true); }
    static void Switches(bool on) {
        SettingManager::openStickEffect = SettingManager::openBlurEffect = SettingManager::openTrailEffect =
            on;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.RunFrame(kDt);
    }
    // An arm with a bone at its end, reaching a far end 10 units to the right, and the controller
    // that gives it lines.
    Bone* MakeArm(bool withEnd = true) {
        // The bone's offset, widths and end are filled in between BeginConstruction and
        // EndConstruction. By the time EndConstruction returns the bone has used them: a test
        // below finds the end already moved before any frame has run. Set later, they would miss
        // that one-time move.
        e.BeginConstruction();
        engine::Node* root = e.CreateNode("Fighter");
        arm = root->CreateChild("Arm");
        arm->SetLocalPosition({2, 3, 0});
        bone = arm->AddComponent<Bone>();
        bone->endOffset = {1, 2, 0};
        bone->startWidth = 0.8f;
        bone->endWidth = 0.1f;
        if (withEnd) {
            end = arm->CreateChild("End");
            end->SetLocalPosition({10, 0, 0});
            bone->endCenter = end;
        }
        root->AddComponent<StickController>()->bones = {bone};
        e.EndConstruction();
        return bone;
    }
    std::vector<engine::LineStrip*> Lines() { return e.FindAll<engine::LineStrip>(true); }

    GameTestEngine e;
    // These pointers stay null until MakeArm runs, and end stays null after MakeArm(false).
    engine::Node* arm = nullptr;
    engine::Node* end = nullptr;
    Bone* bone = nullptr;
};

TEST_F(Effects, ABoneMovesItsEndOnceAndSpreadsThreePointsAboutIt) {
    MakeArm();
    // (12, 3) moved by (−2 × 1, +2) once.
    EXPECT_FLOAT_EQ(end->WorldPosition().x, 10);
    EXPECT_FLOAT_EQ(end->WorldPosition().y, 5);
    ASSERT_EQ(bone->endPos.size(), 3u);
    // The same offset (1, 2) is now applied to the moved end at (10, 5): added it gives (11, 7),
    // subtracted it gives (9, 3).
    EXPECT_FLOAT_EQ(bone->endPos[1].x, 11);
    EXPECT_FLOAT_EQ(bone->endPos[1].y, 7);
    EXPECT_FLOAT_EQ(bone->endPos[2].x, 9);
    EXPECT_FLOAT_EQ(bone->endPos[2].y, 3);
    Frames(3);
    EXPECT_FLOAT_EQ(end->WorldPosition().x, 10);  // the lines' updates never move it again
}

TEST_F(Effects, SpeedLinesFollowTheBoneWhileTheSwitchIsOn) {
    MakeArm();
    Frames(1);
    auto lines = Lines();
    // One line per entry of the bone's endPos, in the same order; the far-point checks below rely
    // on line i ending at entry i.
    ASSERT_EQ(lines.size(), 3u);
    for (engine::LineStrip* l : lines) {
        EXPECT_EQ(l->GetNode().Parent(), arm);
        EXPECT_EQ(l->sortingLayer, "BackGround");
        EXPECT_EQ(l->orderInLayer, 10);
        EXPECT_FLOAT_EQ(l->startWidth, 0.8f);
        EXPECT_FLOAT_EQ(l->endWidth, 0.1f);
        // Alpha falls from 0.5 at the line's start to 0 a fifth of the way along.
        EXPECT_FLOAT_EQ(l->colorGradient.Evaluate(0).a, 0.5f);
        EXPECT_FLOAT_EQ(l->colorGradient.Evaluate(0.2f).a, 0);
        EXPECT_FLOAT_EQ(l->colorGradient.Evaluate(0.5f).r, 0.1f);
        ASSERT_EQ(l->PositionCount(), 2);
    }
    // The near point is the arm itself at x = 2; the far one is the moved end plus the offset, 10
    // + 1 = 11.
    EXPECT_FLOAT_EQ(lines[1]->positions[0].x, 2);
    EXPECT_FLOAT_EQ(lines[1]->positions[1].x, 11);
    // The arm moves: the lines go with it, the far points with the (moved) end.
    arm->SetLocalPosition({5, 3, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(lines[0]->positions[0].x, 5);
    EXPECT_FLOAT_EQ(lines[0]->positions[1].x, 13);
    EXPECT_FLOAT_EQ(lines[2]->positions[1].x, 12);
    // Switched off: the lines go at once instead of hanging where they were; on again, they follow.
    SettingManager::openStickEffect = false;
    arm->SetLocalPosition({20, 3, 0});
    Frames(1);
    for (engine::LineStrip* l : lines) EXPECT_FALSE(l->Enabled());
    // The arm already stands at 20, so the old 5 shows that a switched-off line is not updated.
    // The first frame after switching on therefore has to refresh the points as well as show the
    // line.
    EXPECT_FLOAT_EQ(lines[0]->positions[0].x, 5);
    SettingManager::openStickEffect = true;
    Frames(1);
    for (engine::LineStrip* l : lines) EXPECT_TRUE(l->Enabled());
    EXPECT_FLOAT_EQ(lines[0]->positions[0].x, 20);
    EXPECT_FALSE(StickController::LinesWaitForNextFight());
}

TEST_F(Effects, NoSpeedLinesWhenSwitchedOffAtLoadEvenIfSwitchedOnLater) {
    // The switch must be off before the arm is built and through its first frame, since the
    // controller settles then whether to make lines.
    SettingManager::openStickEffect = false;
    MakeArm();
    Frames(1);
    EXPECT_FALSE(StickController::LinesWaitForNextFight());
    SettingManager::openStickEffect = true;
    Frames(3);
    EXPECT_TRUE(Lines().empty());
    // Waiting means the switch is on but the lines were not made at load. It was false above while
    // the switch was off, and it is false in the previous test, where the lines exist.
    EXPECT_TRUE(StickController::LinesWaitForNextFight());
    // A line made by hand while the switch is off starts hidden.
    SettingManager::openStickEffect = false;
    engine::Node* n = arm->CreateChild("Authored");
    auto* lr = n->AddComponent<engine::LineStrip>();
    n->AddComponent<StickEffect>();
    // No frame has run since StickEffect was added, so it hides the strip as soon as it joins the
    // node.
    EXPECT_FALSE(lr->Enabled());
}

TEST_F(Effects, ABoneWithoutAnEndKeepsItsLinesButNeverUpdatesThem) {
    MakeArm(false);
    Frames(1);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    arm->SetLocalPosition({7, 7, 0});
    Frames(2);
    for (engine::LineStrip* l : lines) {
        EXPECT_TRUE(l->Enabled());
        // The arm has moved to (7, 7), yet both points keep their initial 0: without an endCenter
        // even the near point is not written.
        EXPECT_FLOAT_EQ(l->positions[0].x, 0);
        EXPECT_FLOAT_EQ(l->positions[1].x, 0);
    }
}

TEST_F(Effects, ThePlayersDeathHidesLinesAndTrailsForGood) {
    MakeArm();
    engine::Node* tip = e.CreateNode("Tip");
    auto* trail = tip->AddComponent<engine::Trail>();
    tip->AddComponent<RibbonTrailEffect>();
    Frames(1);
    EXPECT_TRUE(trail->Enabled());
    EventCenter::Instance().EventTrigger(Events::PlayerDeath);
    // The effect switches are still on, so the hiding comes from the event. Running two frames
    // shows that the regular updates do not turn the lines or the trail back on.
    Frames(2);
    EXPECT_FALSE(trail->Enabled());
    for (engine::LineStrip* l : Lines()) EXPECT_FALSE(l->Enabled());
}

TEST_F(Effects, AttackBlurComesFromTheFirstSquashedBone) {
    struct Case {
        const char* what;
        float first, second;
        bool canBlur;
        float strength;
    };
    // A bone qualifies when the size of its x scale, sign ignored, is below 0.9, and the strength
    // is (1 − size) × 0.01: −0.5 gives 0.005 and 0.3 gives 0.007. The last case yields 0.002 from
    // 0.8, so the first match wins over the stronger one. B is A's child, so the third case also
    // pins local scale: in world terms B would be 0.9 × 0.95 = 0.855 and would qualify.
    const Case cases[] = {
        {"none squashed", 1, -1, false, 0},
        {"mirrored and squashed to half", -0.5f, 1, true, 0.005f},
        {"0.9 is not below 0.9", 0.9f, 0.95f, false, 0},
        {"the first that qualifies", 0.95f, 0.3f, true, 0.007f},
        {"first of two", 0.8f, 0.3f, true, 0.002f},
    };
    e.BeginConstruction();
    engine::Node* root = e.CreateNode("Fighter");
    engine::Node* a = root->CreateChild("A");
    a->AddComponent<Bone>();
    engine::Node* b = a->CreateChild("B");
    b->AddComponent<Bone>();
    b->SetActive(false);  // inactive bones count too
    auto* effect = root->AddComponent<BoneEffect>();
    e.EndConstruction();
    ASSERT_EQ(effect->bones.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->SetLocalScale({c.first, 1, 1});
        b->SetLocalScale({c.second, 1, 1});
        // Both outputs start with wrong values, so the method has to write them even when no bone
        // qualifies.
        bool canBlur = !c.canBlur;
        float strength = -1;
        effect->AttackAnimBlur(canBlur, strength);
        EXPECT_EQ(canBlur, c.canBlur);
        EXPECT_NEAR(strength, c.strength, 1e-6f);
    }
}

TEST_F(Effects, TheTrailWavesAlongItsUpDirectionWhileTheSwitchIsOn) {
    engine::Node* tip = e.CreateNode("Tip");
    tip->SetLocalPosition({1, 2, 0});
    tip->SetLocalRotation(90);  // up points to −x
    auto* trail = tip->AddComponent<engine::Trail>();
    trail->time = 0.5f;
    auto* wave = tip->AddComponent<RibbonTrailEffect>();
    Frames(12);
    EXPECT_TRUE(trail->Enabled());
    float t = 12 * kDt * wave->offsetSpeed;
    EXPECT_NEAR(wave->offsetTime, t, 1e-5f);
    // The offset is measured from the resting x = 1, not added to the previous frame's position.
    // It is subtracted because up is −x here, which also leaves y at 2.
    float expected =
        1 - wave->amplitude * std::sin(t * wave->frequency) * std::exp(-wave->decay * 0.5f * 0.5f);
    EXPECT_NEAR(tip->LocalPosition().x, expected, 1e-4f);
    EXPECT_NEAR(tip->LocalPosition().y, 2, 1e-4f);
    // Switched off: it stands where it was, hidden at once; on again, it shows and waves on.
    SettingManager::openTrailEffect = false;
    Vec3 held = tip->LocalPosition();
    Frames(5);
    EXPECT_FLOAT_EQ(tip->LocalPosition().x, held.x);
    EXPECT_FALSE(trail->Enabled());
    SettingManager::openTrailEffect = true;
    Frames(1);
    EXPECT_TRUE(trail->Enabled());
    EXPECT_NE(tip->LocalPosition().x, held.x);
    // Off when it starts: hidden.
    SettingManager::openTrailEffect = false;
    engine::Node* other = e.CreateNode("Other");
    auto* hidden = other->AddComponent<engine::Trail>();
    other->AddComponent<RibbonTrailEffect>();
    Frames(1);
    EXPECT_FALSE(hidden->Enabled());
}

TEST_F(Effects, TheBreakBurstTurnsToTheSideOfTheBlow) {
    engine::Node* n = e.CreateNode("Burst");
    auto* emitter = n->AddComponent<engine::ParticleEmitter>();
    emitter->burstCount = 20;
    emitter->spreadAngle = 20;
    emitter->startSpeed = {10, 10};
    n->AddComponent<ImpulseEffect>();
    Frames(1);
    EXPECT_EQ(emitter->ParticleCount(), 0);
    for (float angle : {-90.0f, 90.0f}) {
        SCOPED_TRACE(angle);
        // Without clearing, the second pass would count both bursts, 40 particles instead of 20.
        emitter->Clear();
        EventCenter::Instance().EventTrigger(Events::ShaQiBreakImpulse, angle);
        // The event is handled during the trigger call: yaw and particles are checked without
        // running a frame.
        EXPECT_FLOAT_EQ(emitter->yaw, angle);
        EXPECT_TRUE(emitter->IsPlaying());
        ASSERT_EQ(emitter->ParticleCount(), 20);
        // The product is positive when velocity and angle share a sign, so −90 must throw the
        // particles left and 90 right. The 20 degree spread is too narrow to carry one across.
        for (auto& p : emitter->Particles()) EXPECT_GT(p.vel.x * angle, 0);
    }
}

TEST_F(Effects, TheBlurMaterialFollowsTheSwitchWhenEnabled) {
    auto mat = engine::Materials::Register("Test/ScreenBlur", "Sprites/Lit");
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        SettingManager::openBlurEffect = on;
        e.BeginConstruction();
        engine::Node* n = e.CreateNode("Screen");
        auto* image = n->AddComponent<engine::UIImage>();
        auto* setting = n->AddComponent<BlurMatSetting>();
        setting->mat = mat;
        // The image starts with the material in both passes, so with the switch off the setting
        // has to take it away, not merely leave it unset.
        image->SetMaterial(mat);
        e.EndConstruction();
        EXPECT_EQ(image->GetMaterial(), on ? mat : nullptr);
        // SetMat and SetMatToNull do not consult the switch: the material comes back even in the
        // pass where it is off.
        setting->SetMat();
        EXPECT_EQ(image->GetMaterial(), mat);
        setting->SetMatToNull();
        EXPECT_EQ(image->GetMaterial(), nullptr);
    }
}

TEST_F(Effects, LayerBlurReachesTheActiveSpritesOfOneLayer) {
    engine::Layers::SetName(13, "Blurred");
    auto sprite = [&](const char* name, int layer, Vec3 scale) {
        engine::Node* n = e.CreateNode(name);
        n->SetLayer(layer);
        n->SetLocalScale(scale);
        auto* s = n->AddComponent<engine::Sprite>();
        s->SetFloat("_Tint", 0.3f);
        return s;
    };
    engine::Sprite* facingLeft = sprite("Left", 13, {-2, 3, 1});
    engine::Sprite* facingRight = sprite("Right", 13, {1, 1, 1});
    engine::Sprite* elsewhere = sprite("Other", 0, {1, 1, 1});
    engine::Sprite* hidden = sprite("Hidden", 13, {1, 1, 1});
    hidden->GetNode().SetActive(false);
    auto* manager = e.CreateNode("Blur")->AddComponent<LayerBlurManager>();
    ASSERT_EQ(LayerBlurManager::Instance(), manager);

    // An unknown layer name changes neither the blur value nor the scale.
    manager->SetLayerBlur("NoSuchLayer", 0.5f, 0.5f);
    EXPECT_FALSE(facingLeft->HasOwnFloat("_Blur"));
    EXPECT_FLOAT_EQ(facingLeft->GetNode().LocalScale().x, -2);

    manager->SetLayerBlur("Blurred", 0.02f, 0.5f);
    EXPECT_FLOAT_EQ(facingLeft->GetFloat("_Blur"), 0.02f);
    EXPECT_FLOAT_EQ(facingLeft->GetFloat("_ScaleBoost"), 0.5f);
    EXPECT_FLOAT_EQ(facingLeft->GetFloat("_Tint"), 0.3f);  // its other properties stay
    // x is set to 1 + boost with its sign kept, so −2 becomes −1.5 and the sprite still faces
    // left. y is multiplied instead: 3 × 1.5 = 4.5.
    EXPECT_FLOAT_EQ(facingLeft->GetNode().LocalScale().x, -1.5f);
    EXPECT_FLOAT_EQ(facingLeft->GetNode().LocalScale().y, 4.5f);
    EXPECT_FLOAT_EQ(facingRight->GetNode().LocalScale().x, 1.5f);
    EXPECT_FALSE(elsewhere->HasOwnFloat("_Blur"));
    EXPECT_FALSE(hidden->HasOwnFloat("_Blur"));

    manager->ClearLayer("Blurred");
    EXPECT_FLOAT_EQ(facingRight->GetFloat("_Blur"), 0);
    EXPECT_FLOAT_EQ(facingRight->GetNode().LocalScale().x, 1);
    EXPECT_FLOAT_EQ(facingRight->GetNode().LocalScale().y, 1.5f);
    // Layer names are shared beyond this engine, so the name given to layer 13 is taken back for
    // later tests.
    engine::Layers::ResetNames();
}

TEST_F(Effects, ASecondLayerBlurManagerRemovesItself) {
    auto* first = e.CreateNode("First")->AddComponent<LayerBlurManager>();
    engine::Node* second = e.CreateNode("Second");
    second->AddComponent<LayerBlurManager>();
    // The first manager keeps the instance as soon as the second is added; the second's component
    // is checked for removal after a frame.
    EXPECT_EQ(LayerBlurManager::Instance(), first);
    Frames(1);
    EXPECT_EQ(e.FindAll<LayerBlurManager>().size(), 1u);
    EXPECT_EQ(e.FindAll<LayerBlurManager>()[0], first);
    engine::Object::Destroy(&first->GetNode());
    Frames(1);
    // Destroying the holder clears the static instance, so no pointer to a dead manager is left
    // for the next engine.
    EXPECT_EQ(LayerBlurManager::Instance(), nullptr);
}

}  // namespace
