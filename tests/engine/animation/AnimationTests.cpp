/*
 * Drives the animation player on a small skeleton with clips written as JSON, and checks the
 * bones, colours and node switches it leaves behind. A clip is parsed first, knowing nothing of
 * the skeleton, then bound to the nodes by AddClip, and then advances with the engine's frames or
 * is sampled directly. With frames of 1/64 s, expected values follow from counting frames. The
 * state that is current from the start advances in its first frame, while one asked for by Play or
 * CrossFade stands at time 0 in its first.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "support/TestEngine.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

// Exact in binary, so clip times land on key times.
constexpr float kDt = 1.0f / 64.0f;

// The player writes colours through the interface and the tests read them back from the field;
// white is what it has before a clip drives it.
class Tint : public Component, public IAnimatedColor {
public:
    Color GetAnimatedColor() const override { return color; }
    void SetAnimatedColor(const Color& c) override { color = c; }
    Color color = Color::White();
};

// Counts the callbacks, so a test can tell that a clip switching the node also reached its
// components.
class Hooks : public Component {
public:
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    int enables = 0, disables = 0;
};

// Runs a callback in OnFrame, where game code reads the snapshot and asks for cross-fades.
class Driver : public Component {
public:
    void OnFrame() override {
        if (onFrame) onFrame(++frame);
    }
    std::function<void(int)> onFrame;
    int frame = 0;
};

// The poses differ in round amounts, so a blend is easy to read: halfway from Ready to Strike is
// rotation 50, x 2 and alpha 0.75.
const char* kPoses = R"({"poses": {
    "Ready":  {"Body/ArmR": {"rotation": 0}, "Body": {"position": [0, 10], "alpha": 1}},
    "Strike": {"Body/ArmR": {"rotation": 100}, "Body": {"position": [4, 10], "alpha": 0.5}}}})";

std::shared_ptr<Clip> Parse(const std::string& text, std::string& error) {
    // The resolver ignores the path it is asked for and answers with kPoses, so a clip may name
    // its pose file anything; 'P' matters just for the error text.
    PoseResolver poses = [](const std::string&, std::string& e) -> std::shared_ptr<const PoseLibrary> {
        return LoadPoseLibraryFromJson(Json::parse(kPoses), "Poses.json", e);
    };
    return LoadClipFromJson(Json::parse(text), "f.json", error, poses);
}

std::shared_ptr<Clip> Parse(const std::string& text) {
    std::string error;
    auto clip = Parse(text, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Fighter / Body (tinted) / ArmR / Blade (off, with hooks).
struct Skeleton {
    // Members are built in this order and the nodes hang from one another, so the engine must stay
    // first; it is also destroyed last.
    TestEngine engine;
    Node* root = engine.CreateNode("Fighter");
    Node* body = root->CreateChild("Body");
    Node* arm = body->CreateChild("ArmR");
    Node* blade = arm->CreateChild("Blade");
    Tint* tint = body->AddComponent<Tint>();
    Hooks* hooks = blade->AddComponent<Hooks>();
    AnimationPlayer* player = nullptr;

    explicit Skeleton(std::vector<std::string> clips) {
        // Off is the blade's setup from before the player exists, the condition it has to return
        // to when a clip does not drive it.
        blade->SetActive(false);
        hooks->enables = hooks->disables = 0;
        player = root->AddComponent<AnimationPlayer>();
        // The first clip added becomes the current state, which is why tests that do not call Play
        // find 'Idle' running.
        for (auto& c : clips) EXPECT_TRUE(player->AddClip(Parse(c)));
    }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) engine.RunFrame(dt);
    }
    std::string Name() const { return player->GetCurrentStateInfo().name; }
};

// A single key at 0 holds its rotation for the whole second, so a blend between two such clips
// depends on the weight alone. The extra text lands inside the tracks array and must therefore
// begin with a comma.
std::string Constant(const std::string& name, float rotation, bool loop = true, const char* extra = "") {
    return R"({"name": ")" + name + R"(", "length": 1, "loop": )" + (loop ? "true" : "false") +
           R"(, "tracks": [{"bone": "Body/ArmR", "rotation": [[0, )" + std::to_string(rotation) + "]]}" +
           extra + "]}";
}

// Adds a blade that is out from 0.25 to 0.4 s and a body that is red throughout, both left alone
// by the plain Constant clips.
const char* kSwingBlade =
    R"(, {"bone": "Body/ArmR/Blade", "active": [[0, false], [0.25, true], [0.4, false]]},
                              {"bone": "Body", "color": [[0, "#ff0000"]]})";

}  // namespace

// Errors give the place by index and bone name. In the last case two sources clash: pose Ready
// already gives Body/ArmR a rotation at 0 and the track adds another, which is refused rather than
// letting one win.
TEST(Animation, ClipFileErrorsNameTheFileAndTheKey) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"length": 1, "tracks": [{"bone": "Body", "rotation": [[0, 0], [0.3, 1], [0.2, 2]]}]})",
         "f.json: tracks[0] (bone 'Body') rotation[2]: t=0.2 is out of order (after t=0.3)"},
        {R"({"length": 1, "poses": "P", "keys": [{"t": 0.4, "pose": "Ready"}, {"t": 0.1, "pose": "Strike"}]})",
         "f.json: keys[1]: t=0.1 is out of order (after t=0.4)"},
        {R"({"length": 0.5, "tracks": [{"bone": "Body", "active": [[0.7, true]]}]})",
         "f.json: tracks[0] (bone 'Body') active[0]: t=0.7 lies outside the clip (0 to 0.5)"},
        {R"({"length": 1, "poses": "P", "keys": [{"t": 0, "pose": "Nope"}]})",
         "f.json: keys[0]: there is no pose 'Nope' in P"},
        {R"({"length": 1, "keys": [{"t": 0, "pose": "Ready"}]})",
         "f.json: keys[0]: pose 'Ready' but the clip names no pose file"},
        {R"({"loop": true})", "f.json: 'length' must be a number of seconds above 0"},
        {R"({"length": 1, "tracks": [{"bone": "Body", "rotate": [[0, 1]]}]})",
         "f.json: tracks[0] (bone 'Body'): unknown property 'rotate'"},
        {R"({"length": 1, "tracks": [{"bone": "Body", "rotation": [[0, 1, "bouncy"]]}]})",
         "f.json: tracks[0] (bone 'Body') rotation[0]: unknown interpolation \"bouncy\""},
        {R"({"length": 1, "poses": "P", "keys": [{"t": 0, "pose": "Ready"}],
             "tracks": [{"bone": "Body/ArmR", "rotation": [[0, 5]]}]})",
         "f.json: bone 'Body/ArmR' rotation: two keys at t=0"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(Parse(c.json, error), nullptr) << c.json;
        // A match at position 0 means the error has to start with the message; more text may
        // follow it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
    }
}

TEST(Animation, ClipNamingAMissingBoneFailsWhenBound) {
    Skeleton s({Constant("Idle", 0)});
    std::string error;
    // Parsing succeeds, since a clip alone does not know which bones exist; the missing ArmL comes
    // to light in AddClip.
    auto clip =
        Parse(R"({"name": "Bad", "length": 1, "tracks": [{"bone": "Body/ArmL", "rotation": [[0, 1]]}]})");
    EXPECT_FALSE(s.player->AddClip(clip, error));
    EXPECT_EQ(error, "f.json: track bone 'Body/ArmL' is not below 'Fighter'");
    EXPECT_FALSE(s.player->HasState("Bad"));
}

TEST(Animation, PosesKeysAndInterpolationBuildTheTracks) {
    // A key's interpolation shapes the stretch that ends at it, so easeInOut works from 0 to 0.5
    // and step from 0.5 to 1. At 0.125 the eased share is 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, which
    // gives rotation 15.625, x = 6 * 0.15625 = 0.9375 and alpha 1 - 0.5 * 0.15625 = 0.921875.
    Skeleton s({R"({"name": "Light1", "length": 1, "poses": "P", "keys": [
        {"t": 0, "pose": "Ready"},
        {"t": 0.5, "pose": "Strike", "interp": "easeInOut", "set": {"Body": {"position": [6, 12]}}},
        {"t": 1, "pose": "Ready", "interp": "step"}]})"});
    struct Case {
        float t, rotation, x, alpha;
    } cases[] = {
        {0.125f, 15.625f, 0.9375f, 0.921875f},  // a quarter of the way, eased: smoothstep(0.25) = 0.15625
        {0.5f, 100, 6, 0.5f},                   // "set" wins over the pose's own position
        {0.75f, 100, 6, 0.5f},                  // a step key holds the value before it
        {1, 0, 0, 1},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(s.player->SampleInto("Light1", c.t));
        EXPECT_NEAR(s.arm->LocalRotation(), c.rotation, 1e-3) << c.t;
        EXPECT_NEAR(s.body->LocalPosition().x, c.x, 1e-3) << c.t;
        EXPECT_NEAR(s.tint->color.a, c.alpha, 1e-3) << c.t;  // pose alpha over the bone's own colour
    }
}

// Poses are stored packed; every value given must come back on its own bone, and only those.
TEST(Animation, PoseLibraryGivesBackEachBonesValuesExactly) {
    std::string error;
    auto lib = LoadPoseLibraryFromJson(Json::parse(R"({"poses": {
        "A": {"Body": {"position": [1.5, -2], "color": [0.1, 0.2, 0.3, 0.4], "alpha": 0.7},
              "Body/Arm": {"scale": [2, 3]}, "Body/Leg": {"rotation": -45.25}},
        "B": {"Body/Arm": {"scaleY": 0.5, "rotation": 7}, "Body": {}}}})"),
                                       "Poses.json", error);
    ASSERT_TRUE(lib) << error;
    const Pose* a = lib->Find("A");
    const Pose* b = lib->Find("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(lib->Find("C"), nullptr);
    auto bonesA = lib->Bones(*a);
    ASSERT_EQ(bonesA.size(), 3u);
    const auto& [body, bv] = bonesA[0];
    EXPECT_EQ(body, "Body");
    ASSERT_TRUE(bv.position && bv.color && bv.alpha);
    EXPECT_EQ(bv.position->x, 1.5f);
    EXPECT_EQ(bv.position->y, -2.0f);
    EXPECT_EQ(*bv.color, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(*bv.alpha, 0.7f);
    EXPECT_FALSE(bv.rotation || bv.scaleX || bv.scaleY);
    EXPECT_EQ(bonesA[1].first, "Body/Arm");
    EXPECT_EQ(bonesA[1].second.scaleX, 2.0f);
    EXPECT_EQ(bonesA[1].second.scaleY, 3.0f);
    EXPECT_FALSE(bonesA[1].second.position || bonesA[1].second.rotation || bonesA[1].second.color);
    EXPECT_EQ(bonesA[2].first, "Body/Leg");
    EXPECT_EQ(bonesA[2].second.rotation, -45.25f);
    // B is written with Body/Arm first but comes back with Body first, as the JSON library keeps
    // object keys sorted. Its empty Body still counts as a bone, just one without values.
    auto bonesB = lib->Bones(*b);
    ASSERT_EQ(bonesB.size(), 2u);
    EXPECT_EQ(bonesB[0].first, "Body");
    EXPECT_FALSE(bonesB[0].second.position || bonesB[0].second.alpha || bonesB[0].second.color);
    EXPECT_EQ(bonesB[1].first, "Body/Arm");
    EXPECT_EQ(bonesB[1].second.rotation, 7.0f);
    EXPECT_EQ(bonesB[1].second.scaleY, 0.5f);
    EXPECT_FALSE(bonesB[1].second.scaleX);
}

TEST(Animation, SnapshotNamesTheNewStateFromTheFrameAfterTheCrossFadeCompletes) {
    // A request made in frame 10 is taken up by that frame's animation step at weight 0. A fade of
    // 0.25 s then needs 16 more steps and completes in frame 26, so OnFrame first sees 'Swing' in
    // frame 27. With duration 0 it completes in frame 10 itself and is seen in frame 11, without
    // ever showing as a transition.
    struct Case {
        float duration;
        int firstNewFrame;  // requested in frame 10, a 1 s clip, 1/64 s frames
    } cases[] = {{0.25f, 10 + 16 + 1}, {0, 11}};
    for (auto& c : cases) {
        Skeleton s({Constant("Idle", 0), Constant("Swing", 100)});
        std::vector<std::string> seen;
        std::vector<bool> fading;
        auto* driver = s.root->AddComponent<Driver>();
        driver->onFrame = [&](int frame) {
            // The state is read before the request is made, so frame 10 still records 'Idle' and
            // no transition.
            seen.push_back(s.Name());
            fading.push_back(s.player->IsInTransition());
            if (frame == 10) s.player->CrossFade("Swing", c.duration);
        };
        s.Frames(40);
        for (int frame = 1; frame <= 40; ++frame) {
            EXPECT_EQ(seen[frame - 1], frame < c.firstNewFrame ? "Idle" : "Swing")
                << c.duration << " frame " << frame;
            EXPECT_EQ(fading[frame - 1], frame > 10 && frame < c.firstNewFrame)
                << c.duration << " frame " << frame;
        }
        // The new state started at the request's animation step.
        EXPECT_FLOAT_EQ(s.player->GetCurrentStateInfo().normalizedTime, 30 * kDt);
    }
}

TEST(Animation, NormalizedTimeKeepsGrowingAndAClipThatDoesNotLoopHoldsItsLastPose) {
    for (bool loop : {true, false}) {
        Skeleton s({std::string(R"({"name": "Walk", "length": 1, "loop": )") + (loop ? "true" : "false") +
                    R"(, "tracks": [{"bone": "Body/ArmR", "rotation": [[0, 0], [1, 90]]}]})"});
        s.Frames(96);  // 1.5 s
        auto info = s.player->GetCurrentStateInfo();
        // 96 frames are one and a half rounds. The time is not wrapped, but the pose is: looping,
        // it stands at 0.5 s and 45 degrees; otherwise it stays at the last key's 90.
        EXPECT_FLOAT_EQ(info.normalizedTime, 1.5f) << loop;
        EXPECT_FLOAT_EQ(info.length, 1);
        EXPECT_NEAR(s.arm->LocalRotation(), loop ? 45 : 90, 1e-3) << loop;
    }
}

TEST(Animation, ActivationKeyTogglesItsNodeOnTheFrameTheClipPassesIt) {
    // At 1/64 s the key at 0.25 falls exactly on frame 16; 0.4 lies between frames 25 and 26
    // (25.6), so the blade goes off in 26. In the second round 0.25 is 1.25 s, frame 80. Steps of
    // 0.3 s reach 0.3 and 0.6, each past a key.
    struct Case {
        const char* name;
        bool loop;
        float dt;
        std::vector<std::pair<int, bool>> activeAfterFrame;
    } cases[] = {
        {"small frames", false, kDt, {{15, false}, {16, true}, {25, true}, {26, false}}},
        {"a long frame steps over the key", false, 0.3f, {{1, true}, {2, false}}},
        {"a loop passes it again", true, kDt, {{16, true}, {26, false}, {79, false}, {80, true}}},
    };
    for (auto& c : cases) {
        Skeleton s({std::string(R"({"name": "Swing", "length": 1, "loop": )") + (c.loop ? "true" : "false") +
                    R"(, "tracks": [{"bone": "Body/ArmR/Blade", "active": [[0.25, true], [0.4, false]]}]})"});
        int frame = 0, toggles = 0;
        bool was = false;
        for (auto [until, active] : c.activeAfterFrame) {
            while (frame < until) {
                s.engine.RunFrame(c.dt);
                ++frame;
                // Changes are looked for after each frame, so a hook called twice, or without a
                // visible change, would spoil the sum below.
                toggles += s.blade->ActiveSelf() != was;
                was = s.blade->ActiveSelf();
            }
            EXPECT_EQ(s.blade->ActiveSelf(), active) << c.name << " frame " << frame;
        }
        EXPECT_EQ(s.hooks->enables + s.hooks->disables, toggles) << c.name;  // the node's components heard it
    }
}

TEST(Animation, SpeedZeroFreezesTimeAndPose) {
    Skeleton s({R"({"name": "Walk", "length": 1, "loop": true,
                    "tracks": [{"bone": "Body/ArmR", "rotation": [[0, 0], [1, 90]]}]})"});
    s.Frames(16);
    // 16 frames have reached 0.25 s, and the 32 at speed 0 add nothing. At speed 2, 8 frames then
    // add 8 * 2 / 64 = 0.25 more.
    s.player->speed = 0;
    s.Frames(32);
    EXPECT_FLOAT_EQ(s.player->GetCurrentStateInfo().normalizedTime, 0.25f);
    EXPECT_NEAR(s.arm->LocalRotation(), 22.5f, 1e-3);
    s.player->speed = 2;
    s.Frames(8);
    EXPECT_FLOAT_EQ(s.player->GetCurrentStateInfo().normalizedTime, 0.5f);
}

TEST(Animation, CrossFadeBlendsLinearlyAndHandsActivationToTheNewClipAtItsStart) {
    Skeleton s({Constant("Idle", 0), Constant("Swing", 100, false, kSwingBlade)});
    s.player->Play("Swing");
    // The first frame after Play is time 0, so 21 frames give 0.3125 s, inside the blade's window.
    s.Frames(21);  // Swing at 20/64 s: the blade is out
    ASSERT_TRUE(s.blade->ActiveSelf());
    EXPECT_EQ(s.tint->color, Color(1, 0, 0, 1));

    s.player->CrossFade("Idle", 0.5f);  // half of Swing's second
    // The fade's weight is still 0 in this frame, yet on and off cannot be blended, so activation
    // passes to Idle at once.
    s.Frames(1);
    EXPECT_FALSE(s.blade->ActiveSelf()) << "Idle does not drive the blade: back to how it was set up";
    EXPECT_EQ(s.Name(), "Swing");
    s.Frames(16);  // a quarter second into a half-second fade
    EXPECT_FLOAT_EQ(s.player->TransitionWeight(), 0.5f);
    // Half of Swing's 100 and half of Idle's 0. Idle has no colour track, so the body fades from
    // red towards its setup white and green stands at 0.5.
    EXPECT_NEAR(s.arm->LocalRotation(), 50, 1e-3);
    EXPECT_NEAR(s.tint->color.g, 0.5f, 1e-3);
    s.Frames(16);
    EXPECT_EQ(s.Name(), "Idle");
    EXPECT_NEAR(s.arm->LocalRotation(), 0, 1e-3);
    EXPECT_EQ(s.tint->color, Color::White());
}

TEST(Animation, InterruptedCrossFadeBlendsOnFromThePoseItReached) {
    Skeleton s({Constant("Idle", 0), Constant("Swing", 100), Constant("Guard", -100)});
    s.player->CrossFade("Swing", 0.5f);
    s.Frames(17);  // halfway
    ASSERT_NEAR(s.arm->LocalRotation(), 50, 1e-3);
    s.player->CrossFade("Swing", 0.5f);  // already on its way there: no restart
    s.Frames(1);
    EXPECT_NEAR(s.player->TransitionWeight(), 17.0f / 32, 1e-6);
    // The next frame takes the old fade one step further to 18/32, which gives 56.25, and the
    // blend towards Guard begins from there at weight 0. Idle remains the current state, since
    // neither fade has finished.
    s.player->CrossFade("Guard", 0.25f);
    s.Frames(1);
    EXPECT_NEAR(s.arm->LocalRotation(), 56.25f, 1e-3) << "no jump at the interruption";
    EXPECT_EQ(s.Name(), "Idle");
    EXPECT_EQ(s.player->NextStateName(), "Guard");
    s.Frames(16);
    EXPECT_EQ(s.Name(), "Guard");
    EXPECT_NEAR(s.arm->LocalRotation(), -100, 1e-3);
}

TEST(Animation, CrossFadeToAnUnknownStateWarnsAndTheCurrentStateKeepsPlaying) {
    Skeleton s({Constant("Idle", 0), Constant("Swing", 100)});
    Log::ClearCaptured();
    s.player->CrossFade("Light9", 0);
    // With duration 0, two frames would be enough for the switch if the state existed, so the
    // unchanged name shows that the request was dropped.
    s.Frames(2);
    EXPECT_TRUE(Log::Contains(
        LogLevel::Warning, "AnimationPlayer on 'Fighter': there is no state 'Light9'; 'Idle' keeps playing"));
    EXPECT_EQ(s.Name(), "Idle");
    EXPECT_FLOAT_EQ(s.player->GetCurrentStateInfo().normalizedTime, 2 * kDt);
}

TEST(Animation, SamplingForToolsLeavesPlaybackAlone) {
    Skeleton s({Constant("Idle", 0), Constant("Swing", 100, false, kSwingBlade)});
    s.Frames(4);
    ASSERT_TRUE(s.player->SampleInto("Swing", 0.3f));
    EXPECT_TRUE(s.blade->ActiveSelf());
    EXPECT_NEAR(s.arm->LocalRotation(), 100, 1e-3);
    EXPECT_EQ(s.Name(), "Idle");
    EXPECT_FLOAT_EQ(s.player->GetCurrentStateInfo().normalizedTime, 4 * kDt);

    // The key at 0 switches off and opens no window; the pair at 0.25 and 0.4 makes the one
    // expected.
    auto windows = s.player->GetClip("Swing")->ActivationWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].bone, "Body/ArmR/Blade");
    EXPECT_FLOAT_EQ(windows[0].start, 0.25f);
    EXPECT_FLOAT_EQ(windows[0].end, 0.4f);
}

TEST(Animation, AuthoredClipsLoadFromTheResourceRoot) {
    namespace fs = std::filesystem;
    Skeleton s({});  // its engine holds the library and its root
    // The process id keeps test processes that run side by side out of each other's directory.
    fs::path root = fs::temp_directory_path() / ("shaqi_anim_" + std::to_string(::getpid()));
    fs::create_directories(root / "Clips");
    fs::create_directories(root / "Poses");
    std::ofstream(root / "Poses/Fighter.json") << kPoses;
    std::ofstream(root / "Clips/Light1.json")
        << R"({"length": 0.5, "poses": "Poses/Fighter", "keys": [{"t": 0, "pose": "Ready"}, {"t": 0.5, "pose": "Strike"}]})";
    std::ofstream(root / "Clips/Tail.json")
        << R"({"length": 1, "tracks": [{"bone": "Tail", "rotation": [[0, 1]]}]})";
    ClipLibrary::SetRoot(root.string());

    std::string error;
    auto clip = ClipLibrary::Load("Clips/Light1", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "Light1");
    EXPECT_EQ(ClipLibrary::Load("Clips/Light1", error), clip);
    EXPECT_FALSE(ClipLibrary::Load("../outside", error));
    EXPECT_EQ(error, "'../outside' is not a resource path below the resource root");

    // Reading the component's fields as a template would: clips bind once the nodes exist.
    const ComponentType* type = TypeRegistry::Get().Find("AnimationPlayer");
    ASSERT_TRUE(type);
    // A field reader may put work off in ctx.deferred until the nodes exist. Running that list
    // straight after the read does what the end of a template load would, and an error from either
    // stage fails the read.
    auto read = [&](AnimationPlayer& p, const char* field, const Json& value, std::string& err) {
        LoadContext ctx;
        ctx.file = "Fighter.json";
        if (!type->FindField(field)->read(p, value, ctx, err)) return false;
        for (auto& d : ctx.deferred)
            if (!d(err)) return false;
        return true;
    };
    ASSERT_TRUE(read(*s.player, "clips", Json::array({"Clips/Light1"}), error)) << error;
    ASSERT_TRUE(read(*s.player, "speed", 0.5, error)) << error;
    EXPECT_EQ(s.player->StateNames(), std::vector<std::string>{"Light1"});
    // Both refused lists leave the player as it was: Light1 goes on to give the pose checked at
    // the end.
    EXPECT_FALSE(read(*s.player, "clips", Json::array({"Clips/Tail"}), error));
    EXPECT_EQ(error, "Clips/Tail.json: track bone 'Tail' is not below 'Fighter'");
    EXPECT_FALSE(read(*s.player, "clips", Json::array({"Clips/None"}), error));
    EXPECT_NE(error.find("Clips/None.json: no such file"), std::string::npos) << error;

    s.Frames(32);  // at half speed: a quarter second into the half-second clip
    EXPECT_NEAR(s.arm->LocalRotation(), 50, 1e-3);
    fs::remove_all(root);
}
