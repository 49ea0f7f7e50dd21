// The asset check refuses what would crash, hang or escape at run time, naming the file in the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds small resource trees in the temp directory, each with one fault, and looks for the wanted
// message among the problems that CheckAll returns. The fixture owns two paths: the root that is
// checked, and a file outside it for links to point at. Both are wiped before each case and again
// at teardown. A case is a row of a table: a lambda that plants the fault through Write, LinkOut
// or RequireFile, and a piece of the expected message. The order is wipe, install, plant, set the
// root, check.
class AssetLimits : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / "shaqi_asset_limits";
        // This path begins with the same characters as the root, so comparing plain text instead
        // of path parts would take the file for one inside the tree.
        outside = fs::temp_directory_path() / "shaqi_asset_limits_outside.bin";
        InstallSystems(engine);
    }
    void TearDown() override {
        fs::remove_all(root);
        // Needs its own removal: remove_all deletes a symbolic link but not the file the link
        // leads to.
        fs::remove(outside);
    }
    // Parent folders come first because ofstream does not create them. Binary mode keeps the
    // "\r\n" in the PNG signature as written, and the temporary stream closes at the end of its
    // statement, so the file is complete on return.
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file, std::ios::binary) << text;
    }
    void LinkOut(const std::string& file) {
        // The target is well-formed JSON, so a linked scene gets its report for the link and not
        // for a parse error.
        std::ofstream(outside) << "{\"name\": \"Secret\"}";
        fs::create_directories((root / file).parent_path());
        fs::create_symlink(outside, root / file);
    }
    // Takes a whole JSON object as text. The node is named Thing, which the expected messages
    // repeat.
    static std::string Sprite(const std::string& fields) {
        return R"({"name": "Thing", "components": [{"type": "Sprite", "fields": )" + fields + "}]}";
    }
    fs::path root, outside;
    Engine engine;
};

}  // namespace

TEST_F(AssetLimits, TheCheckReportsValuesSizesAndFilesBeyondWhatRuns) {
    // Brackets balance, so the text is valid JSON and only its depth of 100000 is at fault.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string nested = R"({"name": "L0"})";
    // Wraps L0 69 times, giving a chain of 70 nodes against the limit of 64. Each wrap adds an
    // object and an array, so the JSON is 2 * 69 + 1 = 139 levels deep, under 256, and the node
    // limit is the one that trips.
    for (int i = 1; i < 70; ++i)
        nested = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + nested + "]}";
    struct Case {
        const char* name;
        std::function<void()> make;
        // Matched as a substring, so a row may leave out the start or the end of the message.
        std::string problem;
    };
    // In the row for a wrapping order, 4294967296 is 2^32, which would turn into 0 if cut to 32
    // bits.
    const Case cases[] = {
        {"huge sprite", [&] { Write("Big.json", Sprite(R"({"size": [1e38, 1e38]})")); },
         "Big.json: node 'Thing': component 'Sprite': field 'size': the number 1e+38 is outside "
         "-1000000..1000000"},
        {"huge emission rate",
         [&] {
             Write(
                 "Rain.json",
                 R"({"name": "Rain", "components": [{"type": "ParticleEmitter", "fields": {"rateOverTime": 1e38}}]})");
         },
         "Rain.json: node 'Rain': component 'ParticleEmitter': field 'rateOverTime': the number 1e+38 is "
         "outside"},
        {"far position", [&] { Write("Far.json", R"({"name": "Far", "position": [1e30, 0]})"); },
         "Far.json: node 'Far': 'position': the number 1e+30 is outside"},
        {"order that wraps", [&] { Write("Wrap.json", Sprite(R"({"orderInLayer": 4294967296})")); },
         "field 'orderInLayer': the number 4294967296 does not fit"},
        {"deep layer", [&] { Write("Deep.json", R"({"name": "Deep", "layer": )" + deep + "}"); },
         "Deep.json: nested deeper than 256 levels"},
        {"deep scene settings",
         [&] { Write("Scenes/Deep.json", R"({"scene": {"x": )" + deep + R"(}, "nodes": []})"); },
         "Scenes/Deep.json: nested deeper than 256 levels"},
        {"deep children", [&] { Write("Tower.json", nested); },
         "': nodes nest deeper than 64 levels (instances included)"},
        {"eight instances over six levels",
         [&] {
             // Each file holds at most nine nodes, but instances multiply: 1 + 8 + 64 + 512 + 4096
             // + 32768 = 37449, over 20000, at a depth of only six.
             for (int level = 0; level < 6; ++level) {
                 std::string children;
                 // The test on level leaves T5 without children; otherwise it would name a T6 that
                 // is never written.
                 for (int i = 0; i < 8 && level < 5; ++i)
                     children += std::string(i ? ", " : "") + R"({"instance": "Fan/T)" +
                                 std::to_string(level + 1) + "\"}";
                 Write("Fan/T" + std::to_string(level) + ".json",
                       R"({"name": "T)" + std::to_string(level) + R"(", "children": [)" + children + "]}");
             }
         },
         "': more than 20000 nodes in one template or scene (instances included)"},
        {"long label",
         [&] {
             Write("Label.json",
                   R"({"name": "Label", "components": [{"type": "UILabel", "fields": {"text": ")" +
                       std::string(5000, 'x') + "\"}}]}");
         },
         "Label.json: node 'Label': component 'UILabel': field 'text': a text of 5000 bytes; at most 2000"},
        {"texture above the root", [&] { Write("Up.json", Sprite(R"({"texture": "../Art/Scarf"})")); },
         "Up.json: node 'Thing': component 'Sprite': field 'texture': resource path '../Art/Scarf.png' "
         "contains '..'"},
        {"absolute font",
         [&] {
             Write(
                 "Font.json",
                 R"({"name": "Font", "components": [{"type": "UILabel", "fields": {"font": "/usr/share/fonts/x.ttf"}}]})");
         },
         "Font.json: node 'Font': component 'UILabel': field 'font': resource path '/usr/share/fonts/x.ttf' "
         "is absolute"},
        {"missing texture", [&] { Write("Gone.json", Sprite(R"({"texture": "Art/Missing"})")); },
         "Gone.json: node 'Thing': component 'Sprite': field 'texture': no file at 'Art/Missing.png'"},
        {"broken PNG", [&] { Write("Art/Broken.png", "\x89PNG\r\n\x1a\n not really"); },
         "Art/Broken.png: not a whole PNG (cut short)"},
        {"scene linked out", [&] { LinkOut("Scenes/Evil.json"); },
         "Scenes/Evil.json: a link that leads outside the resource root"},
        {"sound linked out", [&] { LinkOut("Audio/Clips/BtnClick.wav"); },
         "Audio/Clips/BtnClick.wav: a link that leads outside the resource root"},
        // Each number within bounds, while the tree multiplies them past what Box2D takes.
        {"scales multiplied down the tree",
         [&] {
             // 999999 * 999999 is about 9.99998e+11. The minus sign mirrors the arm, yet the
             // report gives a positive extent.
             Write("Giant.json", R"({"name": "Giant", "scale": [999999, 999999], "children": [
                 {"name": "Arm", "scale": [-999999, 999999], "components": [{"type": "BoxShape"}]}]})");
         },
         "Giant.json: node 'Arm': component 'BoxShape': it reaches past 1000000 units in the world: "
         "9.99998e+11 x "
         "9.99998e+11 about (0, 0)"},
        {"a body a scale puts far away",
         [&] {
             // 5000 * 1000 = 5e+06, past the limit, though both numbers are allowed alone.
             Write("Far.json", R"({"name": "Far", "scale": [1000, 1000], "children": [
                 {"name": "Mover", "position": [5000, 0], "components": [{"type": "Body"}]}]})");
         },
         "Far.json: node 'Mover': component 'Body': it lies past 1000000 units in the world, at (5e+06, 0)"},
        {"a template placed huge in a scene",
         [&] {
             // The crate has no scale of its own; the holder moves it to 3 * 999999 = 2999997. The
             // report therefore names the scene and the path through the holder, not the template.
             Write("Props/Crate.json", R"({"name": "Crate", "components": [{"type": "CircleShape"}]})");
             Write("Scenes/Huge.json", R"({"nodes": [{"name": "Holder", "scale": [999999, 999999],
                 "children": [{"instance": "Props/Crate", "position": [3, 0]}]}]})");
         },
         "Scenes/Huge.json: node 'Holder/Crate': component 'CircleShape': it reaches past 1000000 units in "
         "the "
         "world"},
        {"required file missing",
         [&] { Resources::Get().RequireFile("UI/Canvas", "the panels are built on it"); },
         "UI/Canvas.json: missing; the panels are built on it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears what an interrupted run left behind; create_symlink would throw if the link
        // already existed.
        fs::remove_all(root);
        fs::remove(outside);
        // The row for a required file writes nothing, so the root would not exist without this.
        fs::create_directories(root);
        Resources& res = Resources::Install(engine, root);
        c.make();
        // Set again now that the tree has its files. A requirement registered in make has to
        // outlive this call to be reported.
        res.SetRoot(root);
        auto problems = res.CheckAll();
        bool found = false;
        // One match is enough; a fault may bring further problems with it, and a failure prints
        // them all.
        for (auto& p : problems) found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << c.problem << "\ngot:\n" << testing::PrintToString(problems);
    }
}
