// Classes join an engine only when registered. Data that names a class the engine was not given
// is refused at load time, naming the file and the class, rather than built without it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "support/GameTestEngine.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

struct Registration : testing::Test {
    void SetUp() override {
        root = fs::temp_directory_path() / ("shaqi_registration_" + std::to_string(::getpid()));
        fs::remove_all(root);
        Write("Hooks", R"({"name": "Hooks", "components": [{"type": "MonoController"}]})");
        Write("Weapons/Sword", R"({"record": "WeaponSO", "fields": {"weaponState": "Weapon1"}})");
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& path, const std::string& text) {
        fs::path f = root / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
    fs::path root;
};

TEST_F(Registration, AnEngineWithoutTheGameClassesRefusesTheGameData) {
    {
        TestEngine engine;  // the engine's classes only
        auto& res = engine::Resources::Install(engine, root);
        std::vector<std::string> expected = {
            "Hooks.json: node 'Hooks': component 'MonoController': unknown component type",
            "Weapons/Sword.json: unknown record class 'WeaponSO'",
        };
        EXPECT_EQ(res.CheckAll(), expected);
        EXPECT_EQ(res.Instantiate("Hooks"), nullptr);
        EXPECT_EQ(res.LoadRecord<game::WeaponSO>("Weapons/Sword"), nullptr);
        EXPECT_EQ(engine.ComponentCount(), 0u);
    }
    // The same files load once the game has registered its classes.
    GameTestEngine engine;
    auto& res = engine::Resources::Install(engine, root);
    EXPECT_EQ(res.CheckAll(), std::vector<std::string>{});
    EXPECT_NE(res.Instantiate("Hooks"), nullptr);
    EXPECT_NE(res.LoadRecord<game::WeaponSO>("Weapons/Sword"), nullptr);
}

}  // namespace
