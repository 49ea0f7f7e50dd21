// The collider report and the pointer logger.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"
#include "game/Scripts/Debug/ColliderDump.h"
#include "game/Scripts/Debug/DebugPointer.h"
#include "support/GameTestEngine.h"

namespace {

using namespace game;

// getline drops the line break, and a break at the very end adds no empty entry, so "a\nb\n" gives
// two lines. The line counts in the tests below rest on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The report logged by the dump placed in the scene, split into lines.
std::vector<std::string> DumpLogged(GameTestEngine& e) {
    // Drops what was logged earlier, so that the search below can only find a report made for this
    // scene.
    engine::Log::ClearCaptured();
    e.CreateNode("Dump")->AddComponent<ColliderDump>();
    e.RunFrame(1.0f / 120.0f);
    // rfind with position 0 matches only at the start of an entry, so other text logged during the
    // frame is passed over. The first match is returned; with none, the caller gets an empty
    // vector and its comparison or size check fails.
    for (auto& entry : engine::Log::Captured())
        if (entry.text.rfind("=== ColliderDump START ===", 0) == 0) return Lines(entry.text);
    return {};
}

TEST(Diagnostics, AnEmptySceneGivesTheFirstAndLastLines) {
    GameTestEngine e;
    auto lines = DumpLogged(e);
    EXPECT_EQ(lines, (std::vector<std::string>{"=== ColliderDump START ===", "=== ColliderDump END ==="}));
    // Every line ends with a line break.
    EXPECT_EQ(ColliderDump::Report(nullptr).back(), '\n');
}

TEST(Diagnostics, EachColliderHasItsBlockWithABodyLineOnlyWhenItHasABody) {
    GameTestEngine e;
    engine::Node* wall = e.CreateNode("Wall");
    wall->SetTag("Ground");
    wall->SetLocalPosition({3, 4, 0});
    auto* box = wall->AddComponent<engine::BoxShape>();
    // With the node at x 3, an offset of 0.5 puts the centre of the bounds at 3.50, while the
    // transform line still says 3.00.
    box->offset = {0.5f, 0};
    box->size = {2, 6};
    engine::Node* fighter = e.CreateNode("Fighter");
    // The body sits on the parent and the circle on the child, so the report has to look up the
    // tree to name Fighter as the circle's body.
    fighter->AddComponent<engine::Body>()->kinematic = true;
    engine::Node* head = fighter->CreateChild("Head");
    head->SetLocalPosition({0, 2, 0});
    auto* circle = head->AddComponent<engine::CircleShape>();
    circle->sensor = true;
    circle->radius = 1;
    engine::Node* off = e.CreateNode("Off");
    off->AddComponent<engine::BoxShape>();
    off->SetActive(false);  // inactive objects are left out

    auto lines = DumpLogged(e);
    // The first and last lines, seven for the box and eight for the circle, whose extra line names
    // the body. The check is fatal because the fixed indexes below would run past the end of a
    // shorter report.
    ASSERT_EQ(lines.size(), 2u + 7u + 8u);
    const std::vector<std::string> boxBlock = {
        "Name: Wall  GO: Wall  Tag: Ground",
        "  type: BoxShape  isTrigger: False  enabled: True",
        "  transform pos: (3.00, 4.00, 0.00)  localPos: (3.00, 4.00, 0.00)  root: Wall",
        "  bounds center: (3.50, 4.00, 0.00)  bounds size: (2.00, 6.00, 0.00)",
        "  box offset: (0.50, 0.00)   size:(2.00, 6.00)",
        "  usedByComposite: False",
        "---",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 8), boxBlock);
    EXPECT_EQ(lines[8], "Name: Head  GO: Head  Tag: Untagged");
    EXPECT_EQ(lines[9], "  type: CircleShape  isTrigger: True  enabled: True");
    // Only the end of the line is compared, which leaves the positions before it out of the check.
    EXPECT_EQ(lines[10].substr(lines[10].find("root:")), "root: Fighter");
    EXPECT_EQ(lines[12], "  box offset: -");
    EXPECT_EQ(lines[13], "  body: Fighter  bodyType: Kinematic  simulated: True  interpolation: None");
    EXPECT_EQ(lines[14], "  usedByComposite: -");
    EXPECT_EQ(lines[15], "---");
    EXPECT_EQ(lines.back(), "=== ColliderDump END ===");
}

TEST(Diagnostics, ThePointerLoggerNamesItsObject) {
    GameTestEngine e;
    auto* pointer = e.CreateNode("StartButton")->AddComponent<DebugPointer>();
    // Cleared after the component is added, because the comparison below takes in all captured
    // entries and allows just the two from the calls.
    engine::Log::ClearCaptured();
    pointer->OnPointerDown({});
    pointer->OnPointerUp({});
    std::vector<std::string> texts;
    for (auto& entry : engine::Log::Captured()) texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"OnPointerDown: StartButton", "OnPointerUp: StartButton"}));
    EXPECT_EQ(pointer->HandledEvents(), engine::kUIPointerDown | engine::kUIPointerUp);
}

}  // namespace
