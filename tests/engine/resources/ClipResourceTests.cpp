// Clips as resources: templates and records name them by path, --check-assets knows their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "support/Scratch.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// The record names its clip by path in JSON and holds it as a shared pointer once loaded, so it
// can point to the same clip as a player does.
struct TestMoveSO {
    std::shared_ptr<const Clip> animationClip;
};
void RegisterTestMoveSO(RecordRegistry& records) {
    RegisterRecord<TestMoveSO>(records, "TestMoveSO",
                               [](auto& r) { r.Field("animationClip", &TestMoveSO::animationClip); });
}

class ResourcesClips : public testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder, so tests run side by side in separate
        // processes do not delete each other's files.
        root = ScratchPath("shaqi_clipres_" +
                           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        Write(
            "Character/Poses/Fighter",
            R"({"poses": {"Ready": {"Body/Arm": {"rotation": 10}}, "Strike": {"Body/Arm": {"rotation": 90}}}})");
        Write(
            "Character/Clips/Idle",
            R"({"length": 1, "loop": true, "poses": "Character/Poses/Fighter", "keys": [{"t": 0, "pose": "Ready"}]})");
        // The arm goes from 10 degrees at 0 s to 90 at 0.5 s, and the blade is switched on at 0.1
        // s and off at 0.3 s. The tests below sample inside these spans.
        Write("Character/Clips/Swing", R"({"length": 0.5, "poses": "Character/Poses/Fighter",
              "keys": [{"t": 0, "pose": "Ready"}, {"t": 0.5, "pose": "Strike"}],
              "tracks": [{"bone": "Body/Arm/Blade", "active": [[0.1, true], [0.3, false]]}]})");
        Write("Character/Fighter",
              Skeleton("Fighter", R"(["Character/Clips/Idle", "Character/Clips/Swing"])"));
        Write("Moves/Swing",
              R"({"record": "TestMoveSO", "fields": {"animationClip": "Character/Clips/Swing"}})");
        Log::ClearCaptured();
    }
    void TearDown() override { fs::remove_all(root); }

    // Builds a player on the root above Body/Arm/Blade, the bones that the clips name. `clips` is
    // the text of a JSON array. Blade starts inactive, so a test can tell when a clip has switched
    // it on.
    static std::string Skeleton(const std::string& name, const std::string& clips) {
        return R"({"name": ")" + name +
               R"(", "components": [{"type": "AnimationPlayer", "fields": {"clips": )" + clips +
               R"(}}], "children": [{"name": "Body", "children": [{"name": "Arm",
               "children": [{"name": "Blade", "active": false}]}]}]})";
    }
    void Write(const std::string& path, const std::string& text) {
        fs::path f = root / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
    // Installs the loader at the first call and returns the current one after that. A test can
    // therefore write more files first, and the record class is registered before a record is
    // loaded.
    Resources& Res() {
        if (!installed) {
            RegisterTestMoveSO(RecordRegistry::Get());
            Resources::Install(engine, root);
        }
        installed = true;
        return Resources::Get();
    }
    bool installed = false;

    fs::path root;
    TestEngine engine;
};

}  // namespace

TEST_F(ResourcesClips, TemplatesAndRecordsShareClipsNamedByPath) {
    auto* player = Res().Load<AnimationPlayer>("Character/Fighter");
    ASSERT_TRUE(player);
    // The clip files carry no name of their own; a state is called by the last part of its clip's
    // path.
    EXPECT_EQ(player->StateNames(), (std::vector<std::string>{"Idle", "Swing"}));
    // Bound to this copy's bones, and posed as it is enabled.
    Node& fighter = player->GetNode();
    // The skeleton gives the arm no rotation, so 10 must come from the Ready pose.
    EXPECT_FLOAT_EQ(fighter.FindByPath("Body/Arm")->LocalRotation(), 10);
    // 0.5 is the end of the clip, where the Strike key stands.
    ASSERT_TRUE(player->SampleInto("Swing", 0.5f));
    EXPECT_FLOAT_EQ(fighter.FindByPath("Body/Arm")->LocalRotation(), 90);
    // 0.2 lies between the switch on at 0.1 and the switch off at 0.3.
    ASSERT_TRUE(player->SampleInto("Swing", 0.2f));
    EXPECT_TRUE(fighter.FindByPath("Body/Arm/Blade")->ActiveSelf());

    auto move = Res().LoadRecord<TestMoveSO>("Moves/Swing");
    ASSERT_TRUE(move && move->animationClip);
    // Equal pointers show that the record and the player share one clip and did not parse the file
    // twice.
    EXPECT_EQ(move->animationClip.get(), player->GetClip("Swing"));
    EXPECT_FALSE(HasError(""));
}

TEST_F(ResourcesClips, AClipThatDoesNotFitTheTemplateFailsItsLoadNamingBothFiles) {
    // Body/Arm is present, so the poses of Swing fit this template. Its track for Body/Arm/Blade
    // is the part with no bone to drive.
    Write("Character/NoBlade", R"({"name": "NoBlade", "components": [{"type": "AnimationPlayer",
          "fields": {"clips": ["Character/Clips/Swing"]}}], "children": [{"name": "Body", "children": [{"name": "Arm"}]}]})");
    Write("Character/NoClip", Skeleton("NoClip", R"(["Character/Clips/Missing"])"));
    Write("Character/Outside", Skeleton("Outside", R"(["../Clips/Swing"])"));
    Write("Moves/Broken",
          R"({"record": "TestMoveSO", "fields": {"animationClip": "Character/Clips/Missing"}})");

    EXPECT_EQ(Res().Instantiate("Character/NoBlade"), nullptr);
    EXPECT_TRUE(
        HasError("Character/NoBlade.json: node 'NoBlade': component 'AnimationPlayer': field 'clips': "
                 "Character/Clips/Swing.json: track bone 'Body/Arm/Blade' is not below 'NoBlade'"));
    EXPECT_EQ(Res().Instantiate("Character/NoClip"), nullptr);
    EXPECT_TRUE(
        HasError("Character/NoClip.json: node 'NoClip': component 'AnimationPlayer': field 'clips': [0] "
                 "'Character/Clips/Missing': no clip at 'Character/Clips/Missing'"));
    EXPECT_EQ(Res().Instantiate("Character/Outside"), nullptr);
    EXPECT_TRUE(
        HasError("Character/Outside.json: node 'Outside': component 'AnimationPlayer': field 'clips': [0] "
                 "'../Clips/Swing': resource path '../Clips/Swing' contains '..'"));
    EXPECT_EQ(Res().LoadRecord<TestMoveSO>("Moves/Broken"), nullptr);
    EXPECT_TRUE(HasError("Moves/Broken.json: field 'animationClip': no clip at 'Character/Clips/Missing'"));
    // Flushed before counting, so that components waiting to be destroyed are not counted.
    engine.FlushDestroyed();
    EXPECT_EQ(engine.ComponentCount(), 0u);  // nothing of the failed copies stays
}

TEST_F(ResourcesClips, ANewRootForgetsTheClipsOfTheOldOne) {
    auto* first = Res().Load<AnimationPlayer>("Character/Fighter");
    ASSERT_TRUE(first);
    // Copied out now, so the comparison further down does not need the old player or its clip to
    // be there still.
    const float oldLength = first->GetClip("Swing")->length;
    Write("Character/Clips/Swing",
          R"({"length": 2, "tracks": [{"bone": "Body/Arm", "rotation": [[0, 5]]}]})");
    Resources::Install(engine, root);  // the same root, set again
    // Res() has already installed once in this test, so it does not do so again and returns the
    // loader installed just above.
    auto* second = Res().Load<AnimationPlayer>("Character/Fighter");
    ASSERT_TRUE(second);
    EXPECT_EQ(oldLength, 0.5f);
    EXPECT_EQ(second->GetClip("Swing")->length, 2);
}

TEST_F(ResourcesClips, CheckAssetsReportsClipAndPoseFilesByFileAndKey) {
    // The second key is at 0.2 after one at 0.5, and the message counts from 0, so it is
    // rotation[1].
    Write("Character/Clips/Late",
          R"({"length": 1, "tracks": [{"bone": "Body", "rotation": [[0.5, 1], [0.2, 2]]}]})");
    Write("Character/Clips/NoLength", R"({"tracks": []})");
    Write("Character/Clips/BadPose",
          R"({"length": 1, "poses": "Character/Poses/Fighter", "keys": [{"t": 0, "pose": "Lunge"}]})");
    // No clip uses this pose file, yet it is reported, so pose files are checked in their own
    // right.
    Write("Character/Poses/Broken", R"({"poses": {"Ready": {"Body": {"spin": 3}}}})");
    size_t files = 0;
    auto problems = Res().CheckAll(&files);
    // Five files from SetUp and the four written here.
    EXPECT_EQ(files, 9u);
    std::vector<std::string> expected = {
        "Character/Clips/BadPose.json: keys[0]: there is no pose 'Lunge' in Character/Poses/Fighter",
        "Character/Clips/Late.json: tracks[0] (bone 'Body') rotation[1]: t=0.2 is out of order (after t=0.5)",
        "Character/Clips/NoLength.json: 'length' must be a number of seconds above 0",
        "Character/Poses/Broken.json: pose 'Ready' bone 'Body': unknown property 'spin'",
    };
    // The whole list must match, in order of path and not of writing. The sound files from SetUp
    // must add nothing to it.
    EXPECT_EQ(problems, expected);
}
