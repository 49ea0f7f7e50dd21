/*
 * Exercises the resource loader on small JSON trees in scratch folders, read back as records,
 * templates, scenes or lists of problems. Loading a template builds new nodes in the engine, while
 * a record is one object shared by its users, and the tests check both sides of that difference.
 * Failures are looked for in the captured log, which is cleared where older messages could
 * mislead. Node and component counts show whether a failed load left something behind. The last
 * test runs the built program instead and judges its exit code and output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "support/Scratch.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// `clips` holds paths as plain text, so loading this record does not need the sound files to
// exist.
struct TestSoundSO {
    std::string type;
    std::vector<std::string> clips;
    bool isLoop = false;
    float audioVolume = 1;
};
// The quoted names are what the JSON must use: the class name under "record" and the others as
// keys under "fields".
void RegisterTestSoundSO(RecordRegistry& records) {
    RegisterRecord<TestSoundSO>(records, "TestSoundSO", [](auto& r) {
        r.Field("type", &TestSoundSO::type);
        r.Field("clips", &TestSoundSO::clips);
        r.Field("isLoop", &TestSoundSO::isLoop);
        r.Field("audioVolume", &TestSoundSO::audioVolume);
    });
}

// A record that refers to another one. The file gives a path, and loading turns it into a pointer
// to the shared record.
struct TestWeaponSO {
    std::shared_ptr<TestSoundSO> hitSound;
};
void RegisterTestWeaponSO(RecordRegistry& records) {
    RegisterRecord<TestWeaponSO>(records, "TestWeaponSO",
                                 [](auto& r) { r.Field("hitSound", &TestWeaponSO::hitSound); });
}

// Has plain values and a reference of each kind used here: to a node, to a component and to a
// record. It also notes its state in OnCreate, so tests can tell what was already set by then.
class Probe : public Component {
public:
    Vec2 size;
    int hp = 0;
    Ref<Node> target;
    Ref<Probe> partner;
    std::shared_ptr<TestSoundSO> sound;
    // What the component saw in its first hook.
    Vec3 positionAtCreate;
    bool targetSetAtCreate = false;
    // Were references filled in after this hook, targetSetAtCreate would stay false; were the copy
    // placed later, the position would be the wrong one.
    void OnCreate() override {
        positionAtCreate = GetNode().WorldPosition();
        targetSetAtCreate = static_cast<bool>(target);
    }
};
// The two values noted by OnCreate are not registered, so a template that tried to set them would
// fail with an unknown field.
void RegisterProbe(TypeRegistry& types) {
    RegisterComponent<Probe>(types, "Probe", [](auto& r) {
        r.Field("size", &Probe::size);
        r.Field("hp", &Probe::hp);
        r.Field("target", &Probe::target);
        r.Field("partner", &Probe::partner);
        r.Field("sound", &Probe::sound);
    });
}

// Starts a background load from inside a frame.
class AsyncStarter : public Component {
public:
    // Must be set before the first frame, since that is when the load starts.
    std::string path;
    std::shared_ptr<ResourceRequest> request;
    // Starts one load and then keeps its request, so later frames do not replace the one a test is
    // watching.
    void OnFrame() override {
        if (!request) request = Resources::Get().LoadAsync(path);
    }
};

// Counts living roots instead of taking the length of the list, so a root that is destroyed but
// still listed does not count. Without an active scene the result is 0.
size_t LiveRoots(Engine& e) {
    size_t n = 0;
    if (auto* s = e.Scenes().Active())
        for (auto& r : s->Roots()) n += r->IsAlive();
    return n;
}

class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        root = ScratchPath("shaqi_resources_" +
                           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        Write(
            "Audio/FX/BladeHit",
            R"({"record": "TestSoundSO", "fields": {"type": "FX", "clips": ["Audio/Clips/BladeHit1"], "isLoop": false, "audioVolume": 0.8}})");
        Write("Weapons/Sword", R"({"record": "TestWeaponSO", "fields": {"hitSound": "Audio/FX/BladeHit"}})");
        // Covers the cases the tests rely on. Position and scale have two numbers, and z becomes 0
        // and 1. Reference paths start below the template's root: "Body/Arm" finds a node although
        // it is inactive, and "Body" finds the Probe on that node because `partner` refers to a
        // component.
        Write("Character/Minion", R"({
          "name": "Minion", "tag": "Enemy", "layer": 9, "position": [1, 2], "rotation": 30, "scale": [-1, 1],
          "components": [{"type": "Probe", "fields": {"hp": 100, "target": "Body/Arm", "partner": "Body",
                                                      "sound": "Audio/FX/BladeHit"}}],
          "children": [
            {"name": "Body", "components": [{"type": "Probe", "fields": {"size": [2, 3]}}],
             "children": [{"name": "Arm", "active": false}]}
          ]})");
        // Drops messages from before the test, as some tests require the log to be empty at the
        // end.
        Log::ClearCaptured();
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        fs::path f = root / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
    // Installed on first use, after the test has written its files (scenes are registered then).
    Resources& Res() {
        // The types are registered before the loader is handed out, so the names used in the files
        // are known when they are first read.
        if (!installed) {
            RegisterTestSoundSO(RecordRegistry::Get());
            RegisterTestWeaponSO(RecordRegistry::Get());
            RegisterProbe(TypeRegistry::Get());
            Resources::Install(engine, root);
        }
        installed = true;
        return Resources::Get();
    }
    // Belongs to the fixture object, which googletest makes anew for each test, so each test
    // installs a loader for its own engine and root.
    bool installed = false;

    fs::path root;
    TestEngine engine;
};

TEST_F(ResourcesTest, EveryTemplateLoadIsANewLiveCopy) {
    Node* a = Res().Instantiate("Character/Minion");
    Node* b = Res().Instantiate("Character/Minion");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Tag(), "Enemy");
    EXPECT_EQ(a->Layer(), 9);
    EXPECT_EQ(a->LocalPosition(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(a->LocalRotation(), 30);
    EXPECT_EQ(a->LocalScale(), Vec3(-1, 1, 1));
    EXPECT_FALSE(a->FindByPath("Body/Arm")->ActiveSelf());
    EXPECT_EQ(a->FindByPath("Body")->Find<Probe>()->size, Vec2(2, 3));

    // The copies are independent, and each one's references point into itself, already at OnCreate.
    Probe* pa = a->Find<Probe>();
    Probe* pb = b->Find<Probe>();
    // Changes one copy; the other must keep the 100 from the file.
    pa->hp = 5;
    EXPECT_EQ(pb->hp, 100);
    EXPECT_EQ(pa->target.Get(), a->FindByPath("Body/Arm"));
    EXPECT_EQ(pb->target.Get(), b->FindByPath("Body/Arm"));
    EXPECT_EQ(pb->partner.Get(), b->FindByPath("Body")->Find<Probe>());
    EXPECT_TRUE(pa->targetSetAtCreate);
}

TEST_F(ResourcesTest, InPositionPlacesTheCopyThereWithNoRotation) {
    // The template says position [1, 2] and rotation 30, so the (5, 6, 0) and 0 below must come
    // from this call.
    Node* n = Res().InstantiateAt("Character/Minion", {5, 6, 0});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->WorldPosition(), Vec3(5, 6, 0));
    EXPECT_FLOAT_EQ(n->WorldRotation(), 0);
    EXPECT_EQ(n->Find<Probe>()->positionAtCreate, Vec3(5, 6, 0));  // placed before its first hook
    // A plain asset is returned as it is.
    EXPECT_EQ(Res().LoadInPosition<TestSoundSO>("Audio/FX/BladeHit", {1, 1, 0}),
              Res().LoadRecord<TestSoundSO>("Audio/FX/BladeHit"));
}

TEST_F(ResourcesTest, RecordsAreSharedByEveryLoadAndReference) {
    auto sound = Res().LoadRecord<TestSoundSO>("Audio/FX/BladeHit");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->type, "FX");
    EXPECT_EQ(sound->clips, std::vector<std::string>{"Audio/Clips/BladeHit1"});
    EXPECT_FLOAT_EQ(sound->audioVolume, 0.8f);
    sound->audioVolume = 0.1f;  // a value written at run time lasts for the run
    // Equal pointers here and in the next lines show that loading by path, through a record's
    // field or through a component's field gives the object just changed, and not a fresh one with
    // 0.8 again.
    EXPECT_EQ(Res().LoadRecord<TestSoundSO>("Audio/FX/BladeHit"), sound);
    EXPECT_EQ(Res().LoadRecord<TestWeaponSO>("Weapons/Sword")->hitSound, sound);
    EXPECT_EQ(Res().Load<Probe>("Character/Minion")->sound, sound);

    // Loads by type: another kind or another record class is absent, without a message.
    EXPECT_EQ(Res().LoadRecord<TestWeaponSO>("Audio/FX/BladeHit"), nullptr);
    // A template asked for as a record, then a record asked for as a component, then a path with
    // no file. They give null just as a failed load does, so the empty log is what tells them
    // apart.
    EXPECT_EQ(Res().Load<TestSoundSO>("Character/Minion"), nullptr);
    EXPECT_EQ(Res().Load<Probe>("Audio/FX/BladeHit"), nullptr);
    EXPECT_EQ(Res().Load<Node>("Character/Nobody"), nullptr);
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(ResourcesTest, ALoadByComponentTypeDropsACopyWithoutIt) {
    Write("Plain", R"({"name": "Plain"})");
    // The load returns null, so the caller gets no pointer with which to destroy a leftover copy.
    // The count of roots is how the test sees that the loader removed it.
    size_t before = LiveRoots(engine);
    EXPECT_EQ(Res().Load<Probe>("Plain"), nullptr);
    EXPECT_EQ(LiveRoots(engine), before);
}

TEST_F(ResourcesTest, DataErrorsNameTheFileNodeComponentAndField) {
    // `armComponents` is the JSON for the components of node Arm. `message` may be a part of the
    // logged text, as in the later cases that begin at the field.
    struct Case {
        const char* armComponents;
        const char* message;
    } cases[] = {
        {R"([{"type": "Probe", "fields": {"size": "big"}}])",
         "Broken.json: node 'Body/Arm': component 'Probe': field 'size': expected [x, y], got string"},
        {R"([{"type": "Nope"}])", "Broken.json: node 'Body/Arm': component 'Nope': unknown component type"},
        {R"([{"type": "Probe", "fields": {"sise": [1, 1]}}])",
         "Broken.json: node 'Body/Arm': component 'Probe': unknown field 'sise'"},
        {R"([{"type": "Probe", "fields": {"target": "Body/Leg"}}])",
         "Broken.json: node 'Body/Arm': component 'Probe': field 'target': no node at path 'Body/Leg'"},
        {R"([{"type": "Probe", "fields": {"sound": "Audio/FX/Nothing"}}])",
         "Broken.json: node 'Body/Arm': component 'Probe': field 'sound': no record at 'Audio/FX/Nothing'"},
        {R"([{"type": "Probe", "fields": {"sound": "Weapons/Sword"}}])",
         "field 'sound': 'Weapons/Sword' is a TestWeaponSO record, expected TestSoundSO"},
        {R"([{"type": "Probe", "fields": {"sound": "../outside"}}])",
         "field 'sound': resource path '../outside' contains '..'"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Arm sits below Body, so the message must give the path 'Body/Arm' and not just the
        // node's own name. The root's name is not part of that path.
        Write("Broken", std::string(R"({"name": "Broken", "children": [{"name": "Body", "children": [
                                       {"name": "Arm", "components": )") +
                            c.armComponents + "}]}]}");
        Res().SetRoot(root);  // nothing parsed before is reused
        // Without this, a message logged by an earlier case could satisfy the check.
        Log::ClearCaptured();
        size_t before = LiveRoots(engine);
        EXPECT_EQ(Res().Instantiate("Broken"), nullptr);
        EXPECT_TRUE(HasError(c.message));
        EXPECT_EQ(LiveRoots(engine), before);  // nothing half-built is left
    }
}

TEST_F(ResourcesTest, NodeLevelErrorsAndInstanceCycles) {
    // Two mistakes in one node, and both are expected in the log: reading goes on after the first.
    Write("BadLayer", R"({"name": "X", "layer": "Nope", "colour": 1})");
    // A includes B and B includes A, so expanding them would not end. The load must notice the
    // repeat and fail instead.
    Write("Loop/A", R"({"name": "A", "children": [{"instance": "Loop/B"}]})");
    Write("Loop/B", R"({"name": "B", "children": [{"instance": "Loop/A"}]})");
    EXPECT_EQ(Res().Instantiate("BadLayer"), nullptr);
    EXPECT_TRUE(HasError("BadLayer.json: node 'X': 'layer': no layer is named 'Nope'"));
    EXPECT_TRUE(HasError("BadLayer.json: node 'X': unknown key 'colour'"));
    EXPECT_EQ(Res().Instantiate("Loop/A"), nullptr);
    EXPECT_TRUE(HasError("Loop/A.json: the template includes itself through its instances"));
}

TEST_F(ResourcesTest, PathsNeverLeaveTheRoot) {
    std::string err;
    // Covers climbing out directly or after going down, absolute paths and backslashes. The
    // doubled slash, leading "./" and trailing slash stay inside the root but would let one file
    // go by several names.
    for (const char* bad : {"", "../x", "a/../../x", "/etc/passwd", "a\\b", "a//b", "./a", "a/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Resources::CheckPath(bad, err));
        EXPECT_FALSE(err.empty());
    }
    // "a..b" is accepted because two dots are refused as a whole path part, not inside a name.
    for (const char* good : {"UI/Panel/SettingPanel", "Audio/FX/BladeHit", "Character/Minion", "a..b"})
        EXPECT_TRUE(Resources::CheckPath(good, err)) << good;

    // Refused paths are absent with an error; a path that names nothing is absent without one.
    EXPECT_EQ(Res().Instantiate("../Character/Minion"), nullptr);
    EXPECT_TRUE(HasError("resource path '../Character/Minion' contains '..'"));
    Log::ClearCaptured();
    EXPECT_EQ(Res().Instantiate("Character/Nobody"), nullptr);
    EXPECT_TRUE(Log::Captured().empty());

    // A link inside the root does not lead out of it.
    fs::path outside = root.parent_path() / (root.filename().string() + "_outside.json");
    // The target is a well-formed template, so the null below is due to the link and not to bad
    // data.
    std::ofstream(outside) << R"({"name": "Secret"})";
    fs::create_symlink(outside, root / "Link.json");
    // The text "Link" has nothing wrong in it; that it leads outside shows only when the link is
    // followed on disk.
    EXPECT_EQ(Res().Instantiate("Link"), nullptr);
    EXPECT_TRUE(HasError("resource path 'Link' leads outside the resource root"));
    // This file lies beside the root, so TearDown would not remove it.
    fs::remove(outside);
}

TEST_F(ResourcesTest, AsyncLoadsCompleteInALaterFrame) {
    auto record = Res().LoadAsync("Audio/FX/BladeHit");
    auto missing = Res().LoadAsync("Character/Nobody");
    // The request is returned unfinished, even for a small file and outside a frame.
    EXPECT_FALSE(record->isDone);
    engine.RunFrame(1.0f / 120);
    ASSERT_TRUE(record->isDone);
    EXPECT_EQ(Res().Take<TestSoundSO>(*record), Res().LoadRecord<TestSoundSO>("Audio/FX/BladeHit"));
    // A path with no file finishes too, so code waiting on isDone does not wait forever. The miss
    // shows as null from Take.
    EXPECT_TRUE(missing->isDone);
    EXPECT_EQ(Res().Take<Node>(*missing), nullptr);

    // Started inside a frame: not done at that frame's end, done at the next one's.
    auto* starter = engine.CreateNode("starter")->AddComponent<AsyncStarter>();
    starter->path = "Character/Minion";
    engine.RunFrame(1.0f / 120);
    ASSERT_TRUE(starter->request);
    EXPECT_FALSE(starter->request->isDone);
    engine.RunFrame(1.0f / 120);
    EXPECT_TRUE(starter->request->isDone);
    // One request can be taken from twice, and a template gives a new copy both times.
    Probe* a = Res().Take<Probe>(*starter->request);
    Probe* b = Res().Take<Probe>(*starter->request);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
}

TEST_F(ResourcesTest, ScenesLoadByNameWithSettingsInstancesAndReferences) {
    // Guard is an instance that changes the template's name and position and brings a second
    // Probe, whose target lies in another root of the scene.
    Write("Scenes/Arena", R"({
      "scene": {"music": "DemoBGM", "gravity": -30},
      "nodes": [
        {"name": "Level", "children": [{"name": "Ground", "position": [0, -3]}]},
        {"instance": "Character/Minion", "name": "Guard", "position": [7, 0],
         "components": [{"type": "Probe", "fields": {"target": "Level/Ground"}}]}
      ]})");
    // Called for its effect: the scene just written is registered on install, and the next line
    // needs that.
    Res();
    ASSERT_TRUE(engine.Scenes().Has("Arena"));
    engine.Scenes().Load("Arena");
    Scene* s = engine.Scenes().Active();
    ASSERT_EQ(s->Name(), "Arena");
    EXPECT_EQ(s->settings.at("music"), "DemoBGM");
    // Settings are kept as text, so the JSON number -30 is compared as a string.
    EXPECT_EQ(s->settings.at("gravity"), "-30");
    Node* guard = s->FindRoot("Guard");
    ASSERT_TRUE(guard);
    // The scene's values win over the template's: Guard replaces Minion, and [7, 0] replaces [1,
    // 2].
    EXPECT_EQ(guard->LocalPosition(), Vec3(7, 0, 0));
    EXPECT_EQ(guard->Tag(), "Enemy");                                              // from the template
    EXPECT_EQ(guard->Find<Probe>()->target.Get(), guard->FindByPath("Body/Arm"));  // its own references
    auto probes = guard->FindAllInChildren<Probe>(true);
    // The template's Probe on the root, the one added by the scene, and the one on Body.
    ASSERT_EQ(probes.size(), 3u);
    // The added Probe stands after the template's own instead of being merged into it, so it has
    // index 1.
    EXPECT_EQ(guard->Components()[1].get(), static_cast<Component*>(probes[1]));
    // The scene's paths start at the scene's roots, so "Level/Ground" is found from Guard, while
    // the template's own "Body/Arm" is still looked up inside the copy.
    EXPECT_EQ(probes[1]->target.Get(), s->FindRoot("Level")->FindByPath("Ground"));
}

TEST_F(ResourcesTest, CheckAllReportsEveryProblemAndSkipsRecipes) {
    // This text is neither a record, a template nor a scene, so it would be reported like Odd if
    // recipes were not left out.
    Write("Audio/Recipes/Blade", R"({"oscillator": "saw"})");
    Write("Odd", R"([1, 2])");
    Write("Bad", R"({"name": "Bad", "position": "here"})");
    Write("Scenes/Broken",
          R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "fields": {"hp": 1.5}}]}]})");
    std::ofstream(root / "notes.txt") << "not data";
    size_t files = 0;
    auto problems = Res().CheckAll(&files);
    // Three files from SetUp, plus Odd, Bad and Scenes/Broken.
    EXPECT_EQ(files, 6u);  // recipes and the text file are not counted
    std::vector<std::string> expected = {
        "Bad.json: node 'Bad': 'position': expected [x, y, z], got string",
        "Odd.json: not a record, template or scene",
        "Scenes/Broken.json: node 'A': component 'Probe': field 'hp': expected a whole number, got number",
    };
    // Compares the full list, so the good files must add nothing. The order is by path: Bad comes
    // before Odd although it was written after it.
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(engine.ComponentCount(), 0u);  // nothing was left running
}

TEST(ResourcesApp, CheckAssetsNamesTheFileAndFieldOfABrokenTemplate) {
    fs::path root = ScratchPath("shaqi_check_assets_cli");
    // There is no fixture here, so the test clears what an earlier run may have left and removes
    // the folder itself at the end.
    fs::remove_all(root);
    fs::create_directories(root / "Character");
    std::ofstream(root / "Character/Minion.json")
        << R"({"name": "Minion", "children": [{"name": "Body", "components": [{"type": "Body", "fields": {"speed": 1}}]}]})";
    // Error output is joined to normal output, so the message is found whichever of the two it is
    // printed on.
    std::string cmd = std::string(SHAQI_BINARY) + " --check-assets --assets " + root.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    // Output is read to its end before pclose. Closing the pipe earlier could stop the program
    // while it is still writing and change its exit status.
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    // pclose gives a wait status and not the exit code itself, so WEXITSTATUS takes the code out
    // of it. A broken asset must end the program with 1.
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("Character/Minion.json: node 'Body': component 'Body': unknown field 'speed'"),
              std::string::npos)
        << out;
    fs::remove_all(root);
}

}  // namespace
