// What the screen shows must not cover what matters, on every screen the game is laid out for:
// the main menu's title block and buttons, the training overlay's boxes and the HUD, the touch
// controls and the lesson cards, the lesson cards and the minion's overhead bars. Each case checks
// screen rectangles that must not meet, at 4:3, 16:9 (small and large), 20:9 and 21:9.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"
#include "game/Game.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/Training/TrainingOverlay.h"
#include "game/Scripts/UI/HealthBar/Minion_1_Data/Minion_1_Canvas.h"
#include "game/Scripts/UI/Panel/TeachContentPanel.h"
#include "support/GameTestEngine.h"

namespace {

using namespace game;
using engine::Rect;

constexpr float kDt = 1.0f / 120.0f;

struct Screen {
    int w, h;
};
const Screen kScreens[] = {{1024, 768}, {1280, 720}, {1920, 1080}, {2400, 1080}, {2520, 1080}};

std::string Name(Screen s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

bool Meet(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool OnScreen(const Rect& r, Screen s) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= float(s.w) && r.y + r.h <= float(s.h);
}

struct Part {
    std::string name;
    Rect rect;
};

// Every visible picture and text below a node, by screen rectangle.
std::vector<Part> Parts(const engine::Node& root, const std::string& owner) {
    std::vector<Part> out;
    for (auto* g : root.FindAllInChildren<engine::UIGraphic>())
        if (auto* r = g->GetNode().Find<engine::UIRect>(); r && g->color.a > 0)
            out.push_back({owner + "/" + g->GetNode().Name(), r->ScreenBounds()});
    return out;
}

class Layout : public testing::Test {
protected:
    // Loads SCENE from the built resources with or without the touch controls.
    void Start(const std::string& scene, bool touch) {
        engine::RunOptions ro;
        ro.headless = true;
        ro.width = 1920;
        ro.height = 1080;
        platform = engine.Install(engine::SystemSlot::Platform, std::make_unique<engine::Platform>(ro));
        game::GameOptions go;
        go.assetsDir = SHAQI_TEST_ASSETS;
        go.headless = true;
        go.touch = touch;
        ASSERT_TRUE(game::Install(engine, go));
        engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
        engine.Scenes().Load(scene);
        Frames(30);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    void Resize(Screen s) {
        platform->SetScreenSize(s.w, s.h);
        Frames(2);
    }
    static BasePanel* Live(const std::string& name) {
        if (!UIManager::Exists()) return nullptr;
        auto& panels = UIManager::Instance().panelDict;
        auto it = panels.find(name);
        return it == panels.end() ? nullptr : it->second.Get();
    }
    BasePanel* Show(const std::string& name) {
        UIManager::Instance().ShowPanel<BasePanel>(name, UILayer::Middle);
        for (int i = 0; i < 20 && !Live(name); ++i) Frames(1);
        return Live(name);
    }
    // The tutorial's icon, a tip and every lesson card, where the panel places them.
    std::vector<engine::Node*> ShowLessons() {
        auto* panel = dynamic_cast<TeachContentPanel*>(Show("TeachContentPanel"));
        if (!panel || !panel->father) return {};
        panel->ShowJumpTip();
        panel->ShowTeachIcon();
        std::vector<engine::Node*> shown{panel->currentJumpTip.Get(), panel->currentTeachIcon.Get()};
        for (auto& [name, stage] : engine::EnumNames<TeachStage>::Table()) {
            engine::Node* card = engine::Resources::Get().Instantiate("UI/TeachContent/" + std::string(name),
                                                                      panel->father.Get());
            if (!card) return {};
            card->SetLocalPosition(card->CompareTag("PreAttack") ? panel->type2_position
                                                                 : panel->type1_position);
            shown.push_back(card);
        }
        Frames(1);
        return shown;
    }
    // What the game shows over the fight: the HUD, the level plate, the touch controls, the lessons.
    static std::vector<Part> Shown() {
        std::vector<Part> out;
        for (const char* panel : {"PlayerPanel", "EndlessPanel", "OperatePanel", "TeachContentPanel"})
            if (BasePanel* p = Live(panel))
                for (Part& part : Parts(p->GetNode(), panel)) out.push_back(part);
        return out;
    }

    GameTestEngine engine;
    engine::Platform* platform = nullptr;
};

// The title block (title, seal, subtitle, brush stroke), the buttons and the hint never meet, and the
// title block keeps half a button's height above the first button.
TEST_F(Layout, TheMenusTitleBlockButtonsAndHintNeverMeet) {
    Start("MainMenuScene", false);
    BasePanel* menu = Live("MainMenuPanel");
    ASSERT_NE(menu, nullptr);
    std::vector<engine::Node*> nodes;
    for (const char* n : {"Title", "Seal", "Subtitle", "Brush", "Hint"})
        nodes.push_back(menu->GetNode().FindChild(n));
    const size_t titleBlock = 4;
    engine::Node* buttons = menu->GetNode().FindChild("Menu");
    ASSERT_NE(buttons, nullptr);
    for (const char* n : {"TeachMode", "EndlessMode", "Setting", "QuitGame"})
        nodes.push_back(buttons->FindChild(n));
    for (engine::Node* n : nodes) ASSERT_NE(n, nullptr);
    engine::UICanvas* canvas = menu->GetNode().Find<engine::UIRect>()->RootCanvas();
    ASSERT_NE(canvas, nullptr);
    for (Screen s : kScreens) {
        SCOPED_TRACE(Name(s));
        Resize(s);
        auto rect = [](engine::Node* n) { return n->Find<engine::UIRect>()->ScreenBounds(); };
        for (size_t i = 0; i < nodes.size(); ++i) {
            Rect a = rect(nodes[i]);
            EXPECT_TRUE(OnScreen(a, s)) << nodes[i]->Name() << " leaves the screen";
            for (size_t j = i + 1; j < nodes.size(); ++j)
                EXPECT_FALSE(Meet(a, rect(nodes[j]))) << nodes[i]->Name() << " meets " << nodes[j]->Name();
        }
        const float gap = 48 * canvas->ScaleFactor(s.w, s.h);
        for (size_t i = 0; i < titleBlock; ++i) {
            Rect a = rect(nodes[i]);
            EXPECT_GE(rect(buttons->FindChild("TeachMode")).y - (a.y + a.h), gap)
                << nodes[i]->Name() << " crowds the first button";
        }
    }
}

struct Fight {
    const char* scene;
    bool touch;
};

class FightLayout : public Layout, public testing::WithParamInterface<Fight> {
protected:
    void SetUp() override {
        Start(GetParam().scene, GetParam().touch);
        ASSERT_NE(Live("PlayerPanel"), nullptr);
        ASSERT_EQ(Live("OperatePanel") != nullptr, GetParam().touch);
        if (Endless()) {
            ASSERT_NE(Show("EndlessPanel"), nullptr);
        } else {
            lessons = ShowLessons();
            ASSERT_FALSE(lessons.empty());
        }
    }
    static bool Endless() { return std::string(GetParam().scene) == "EndlessModeScene"; }
    std::vector<engine::Node*> lessons;
};

// The overlay's boxes keep off the HUD, the level plate, the touch controls and the lessons (all shown
// at once), and off each other, whatever room the screen leaves them.
TEST_P(FightLayout, TheOverlaysBoxesLeaveWhatTheGameShowsInSight) {
    for (Screen s : kScreens) {
        SCOPED_TRACE(Name(s));
        Resize(s);
        std::vector<Part> shown = Shown();
        ASSERT_GT(shown.size(), 20u);
        float W = float(s.w), H = float(s.h);
        TrainingOverlay::Layout lay =
            TrainingOverlay::Arrange(W, H, TrainingOverlay::TakenRects(W, H), true, 1);
        ASSERT_EQ(lay.fighters.size(), 2u);
        std::vector<Part> boxes{{"player panel", lay.fighters[0]},
                                {"minion panel", lay.fighters[1]},
                                {"legend", lay.legend},
                                {"inputs", lay.inputs}};
        // Everything has room from 1920 pixels across; the fighters' panels on every screen.
        for (const Part& b : boxes) {
            if (s.w >= 1920 || b.name.find("panel") != std::string::npos) {
                EXPECT_GT(b.rect.w, 0) << "no room for the " << b.name;
            }
        }
        if (s.w >= 1920) {
            EXPECT_EQ(lay.legendRows, 8u) << "the legend lists every kind of volume";
            EXPECT_GE(lay.inputRows, 4u);
        }
        std::erase_if(boxes, [](const Part& b) { return b.rect.w <= 0; });
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(OnScreen(boxes[i].rect, s)) << boxes[i].name << " leaves the screen";
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(Meet(boxes[i].rect, boxes[j].rect)) << boxes[i].name << " on " << boxes[j].name;
            std::string covered;
            for (const Part& p : shown)
                if (covered.empty() && Meet(boxes[i].rect, p.rect)) covered = p.name;
            EXPECT_EQ(covered, "") << "the overlay's " << boxes[i].name << " covers it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fights, FightLayout,
                         testing::Values(Fight{"EndlessModeScene", false}, Fight{"EndlessModeScene", true},
                                         Fight{"TeachModeScene", false}, Fight{"TeachModeScene", true}),
                         [](const testing::TestParamInfo<Fight>& info) {
                             return std::string(info.param.scene).substr(0, 5) +
                                    (info.param.touch ? "Touch" : "Keys");
                         });

// Lesson cards sit above the fight: the minion's overhead bars stay in sight wherever across the
// view it stands on the arena's floor.
class BarsLayout : public Layout, public testing::WithParamInterface<bool> {};

// (In the endless arena, whose minion stands ready; the panel places its cards alike everywhere.)
TEST_P(BarsLayout, TheMinionsBarsStayClearOfEveryLessonCard) {
    Start("EndlessModeScene", GetParam());
    std::vector<engine::Node*> lessons = ShowLessons();
    ASSERT_FALSE(lessons.empty());
    Minion* minion = engine.FindFirst<Minion>();
    ASSERT_NE(minion, nullptr);
    for (int i = 0; i < 600 && !minion->isGrounded; ++i) Frames(1);
    ASSERT_TRUE(minion->isGrounded);
    Minion_1_Canvas* bars = engine.FindFirst<Minion_1_Canvas>();
    ASSERT_NE(bars, nullptr);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    for (Screen s : kScreens) {
        SCOPED_TRACE(Name(s));
        Resize(s);
        std::vector<Part> cards;
        for (engine::Node* lesson : lessons)
            for (Part& p : Parts(*lesson, lesson->Name())) cards.push_back(p);
        // From the left edge of the view to the right one.
        float half = camera->orthographicSize * float(s.w) / float(s.h);
        for (float f : {-0.9f, -0.5f, 0.0f, 0.5f, 0.9f}) {
            engine::Vec3 at = minion->GetNode().WorldPosition();
            at.x = camera->GetNode().WorldPosition().x + f * half;
            minion->GetNode().SetWorldPosition(at);
            Frames(1);
            for (const Part& bar : Parts(bars->GetNode(), "bars")) {
                std::string covered;
                for (const Part& c : cards)
                    if (covered.empty() && Meet(bar.rect, c.rect)) covered = c.name;
                EXPECT_EQ(covered, "") << bar.name << " at " << f << " of the half view lies under it";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Touch, BarsLayout, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Touch" : "Keys";
});

}  // namespace
