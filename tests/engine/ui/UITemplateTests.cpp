// Widgets built from template data, as panels are authored.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "UITestSupport.h"
#include "engine/automation/InputScript.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// Builds a panel from JSON templates on disk and checks that the data arrives in the widgets, and
// that a bad value is refused with a useful error. The fixture writes one good template and one
// broken copy into a folder of its own and installs the resource system on it; the tests then
// instantiate them by path under the canvas. The good panel is also clicked and drawn, so the
// references between its widgets are proved to work.
constexpr const char* kPanel = R"({
  "name": "TestPanel",
  "components": [
    {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]}},
    {"type": "UIGroup", "fields": {"alpha": 0.8}}],
  "children": [
    {"name": "Play", "position": [0, 100],
     "components": [
       {"type": "UIRect", "fields": {"sizeDelta": [400, 120]}},
       {"type": "UIImage", "fields": {"color": "#3060c0", "shape": "RoundedRectangle", "cornerRadius": 24}},
       {"type": "UIButton", "fields": {"hoveredColor": [0.9, 0.9, 1, 1]}}],
     "children": [
       {"name": "Text", "components": [
         {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
         {"type": "UILabel", "fields": {"text": "开始 Play", "fontSize": 48, "alignment": "Center"}}]}]},
    {"name": "Volume", "position": [0, -100],
     "components": [
       {"type": "UIRect", "fields": {"sizeDelta": [600, 40]}},
       {"type": "UIImage", "fields": {"color": "#404040"}},
       {"type": "UISlider", "fields": {"value": 0.25, "maxValue": 0.5, "fillRect": "Volume/Fill"}}],
     "children": [
       {"name": "Fill", "components": [
         {"type": "UIRect", "fields": {"sizeDelta": [0, 0]}},
         {"type": "UIImage", "fields": {"color": "#e04030"}}]}]}]
})";

}  // namespace

class UITemplate : public UI {
protected:
    void SetUp() override {
        UI::SetUp();
        // The process id keeps test processes running at the same time out of each other's files,
        // and clearing the folder first removes anything left under a reused id.
        root = fs::temp_directory_path() / ("shaqi_ui_templates_" + std::to_string(::getpid()));
        fs::remove_all(root);
        Write("UI/Panel/TestPanel", kPanel);
        std::string broken = kPanel;
        // Swaps the 18 characters of the Volume image's colour entry for a fill method with an
        // unknown name. The searched text must match kPanel exactly, spaces included; if it is not
        // found, replace throws and the set-up fails.
        broken.replace(broken.find("\"color\": \"#404040\""), 18, "\"fillMethod\": \"Diagonal\"");
        Write("UI/Panel/Broken", broken);
        Resources::Install(engine, root);
        // Leaves only the messages of the test itself for the search through the log.
        Log::ClearCaptured();
    }
    void TearDown() override { fs::remove_all(root); }
    // The path is the name used to instantiate the template, without the extension. The stream is
    // a temporary, so the file is written and closed when the statement ends.
    void Write(const std::string& path, const std::string& text) {
        fs::path f = root / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
    fs::path root;
};

TEST_F(UITemplate, PanelsAreAuthoredAsData) {
    Node* panel = Resources::Get().Instantiate("UI/Panel/TestPanel", canvasNode);
    ASSERT_NE(panel, nullptr);
    Frame();
    // Anchors from 0 to 1 with zero offsets stretch the panel over the whole canvas, which is
    // 1920x1080 units although the screen has half as many pixels.
    Rect whole = panel->Find<UIRect>()->LocalRect();
    EXPECT_FLOAT_EQ(whole.w, 1920);
    EXPECT_FLOAT_EQ(whole.h, 1080);
    EXPECT_FLOAT_EQ(panel->Find<UIGroup>()->alpha, 0.8f);
    Node* play = panel->FindChild("Play");
    auto* img = play->Find<UIImage>();
    EXPECT_EQ(img->shape, UIImageShape::RoundedRectangle);
    EXPECT_NEAR(img->color.b, 0xc0 / 255.0f, 1e-4);
    auto* label = play->FindByPath("Text")->Find<UILabel>();
    EXPECT_EQ(label->text, "开始 Play");
    EXPECT_EQ(label->alignment, UITextAlign::Center);
    auto* slider = panel->FindChild("Volume")->Find<UISlider>();
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    // The slider runs up to 0.5, so the value 0.25 is halfway.
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.5f);
    // The path in the data starts at the template's root, not at the slider's own node, which is
    // why it reads "Volume/Fill".
    EXPECT_EQ(slider->fillRect.Get(), panel->FindByPath("Volume/Fill")->Find<UIRect>());
    EXPECT_EQ(play->Find<UIButton>()->targetGraphic.Get(), img) << "the looks go to the node's own image";

    int clicks = 0;
    play->Find<UIButton>()->onClick.Add(Callback<void()>::Lambda([&clicks] { ++clicks; }));
    EXPECT_TRUE(ScriptClicks::Click("Play"));
    EXPECT_EQ(clicks, 1);
    // The slider's fill reaches halfway along the track.
    Frame();
    Vec2 track = Screen({-300, -100});
    // The track is 300 pixels long and the fill ends at 150, so the samples are 10 pixels to
    // either side. The group's alpha of 0.8 dims both colours: the fill's red of 224 comes to
    // about 179 and the track's 64 to about 51.
    EXPECT_GT(Px({track.x + 140, track.y}).r, 150);
    EXPECT_LT(Px({track.x + 160, track.y}).r, 100);
}

TEST_F(UITemplate, BadWidgetDataIsRefusedWithTheField) {
    EXPECT_EQ(Resources::Get().Instantiate("UI/Panel/Broken", canvasNode), nullptr);
    bool named = false;
    // Field and value must stand in the same error entry, so two unrelated messages cannot pass
    // for one that helps the panel's author.
    for (auto& e : Log::Captured())
        if (e.level == LogLevel::Error && e.text.find("fillMethod") != std::string::npos &&
            e.text.find("Diagonal") != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << "the error names the field and the value";
    Frame();
    // A refused template must leave no half-built nodes under the canvas.
    EXPECT_EQ(canvasNode->ChildCount(), 0u);
}
