// Every scene draws at the screen shapes a phone, a desktop or a browser window may have, from a
// narrow strip to a 4K panel, through its first half second: the scene's panels fading in, the
// menu's backdrop, the fighters walking in.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "game/Game.h"
#include "support/GameTestEngine.h"

namespace {

TEST(ScreenSizes, EverySceneDrawsAtEverySize) {
    struct Size {
        int w, h;
    };
    // The corners of the range, the shapes of phones held either way, and desktop and 4K screens.
    const Size sizes[] = {{320, 240},   {320, 2400},  {3840, 240},  {3840, 2400}, {640, 360},
                          {1024, 768},  {1920, 1080}, {2400, 1080}, {1080, 2400}, {1280, 2000},
                          {2048, 2048}, {2560, 1440}, {3000, 1000}, {3840, 2160}};
    const int n = int(std::size(sizes));
    for (const char* scene : {"MainMenuScene", "TeachModeScene", "EndlessModeScene"}) {
        SCOPED_TRACE(scene);
        engine::Log::ClearCaptured();
        GameTestEngine engine;
        engine::RenderOptions ro;
        ro.backend = engine::RenderBackend::Software;
        ro.assetRoot = SHAQI_TEST_ASSETS;
        ro.drawEveryFrame = false;
        auto* render = engine.Install(engine::SystemSlot::Render, std::make_unique<engine::RenderSystem>(ro));
        std::string error;
        ASSERT_TRUE(render->Init(error)) << error;
        game::GameOptions go;
        go.assetsDir = SHAQI_TEST_ASSETS;
        go.headless = true;
        ASSERT_TRUE(game::Install(engine, go));
        ASSERT_TRUE(engine.Scenes().Load(scene));
        // One size after another, every few frames: what is on screen changes as they go.
        for (int frame = 1; frame <= 4 * n; ++frame) {
            engine.RunFrame(1.0f / 120.0f);
            if (frame % 4) continue;
            const Size& s = sizes[frame / 4 - 1];
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at frame " +
                         std::to_string(frame));
            render->Resize(s.w, s.h);
            ASSERT_EQ(render->Width(), s.w);
            ASSERT_EQ(render->Height(), s.h);
            render->DrawFrame(false);
            EXPECT_GT(render->LastDrawnCount(), 0);
        }
        // Nothing the renderer could not make or draw.
        for (auto& e : engine::Log::Captured())
            for (const char* drawing : {"Render", "exture", "image", "Screenshot"})
                EXPECT_EQ(e.text.find(drawing), std::string::npos) << e.text;
    }
}

}  // namespace
