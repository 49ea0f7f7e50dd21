// The asset check holds templates and scenes to what the game's objects look up when they are made:
// each piece taken out of a small, whole fight below loads without an error, and the check names
// the file and the node it is missing from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/resources/Resources.h"
#include "game/Game.h"
#include "support/GameTestEngine.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A minion with what it needs and no more, a player, and an arena with both and a spawner.
const char* const kMinion = R"({"name": "MinionRoot", "children": [
  {"name": "Minion", "layer": "Enemy", "components": [
    {"type": "Body"}, {"type": "PhysicsCheck"}, {"type": "MinionAnimation"},
    {"type": "MinionWeapon", "fields": {"minionWeaponSO": "Character/Minion/MinionWeapon"}}, {"type": "Minion"}],
   "children": [
    {"name": "Spear", "children": [
      {"name": "Hit", "layer": "Attack",
       "components": [{"type": "BoxShape", "fields": {"sensor": true}}, {"type": "Attack"}]}]},
    {"name": "ParryBox", "layer": "Parry",
     "components": [{"type": "BoxShape", "fields": {"sensor": true}}, {"type": "Parry"}]}]},
  {"name": "Bars", "children": [
    {"name": "HealthFill", "components": [{"type": "UIRect"}, {"type": "UIImage"}, {"type": "Minion_1_HealthFillBar"}]},
    {"name": "ShaqiFill", "components": [{"type": "UIRect"}, {"type": "UIImage"}, {"type": "Minion_1_ShaqiFillBar"}]}]}]})";
// The PlayerWeapon carries no fields here, unlike the minion's weapon, which names its WeaponSO
// record; the whole set still has to pass the check with it like that.
const char* const kPlayer = R"({"name": "Player", "layer": "Player", "components": [
  {"type": "Body"}, {"type": "PhysicsCheck"}, {"type": "PlayerAnimation"}, {"type": "PlayerWeapon"}, {"type": "Player"}]})";
// The two instance entries have no name of their own, so the helpers below know them by their
// template path. The spawner sets no fields either: the problems expected further down show that
// its minionTemplatePath then stands at 'Character/Minion', which is why damage to that template
// is also reported against this scene.
const char* const kArena = R"({"nodes": [
  {"name": "EnemySpawnPoint", "components": [{"type": "EnemySpawnManager"}]},
  {"instance": "Character/Player"},
  {"instance": "Character/Minion"}]})";

// The node at `path` ("Minion/Spear/Hit") below a template's root or among a scene's nodes.
Json& NodeAt(Json& doc, const std::string& path) {
    // Walks down one segment at a time. "Minion/Spear/Hit" gives "Minion" (from 0, slash at 6),
    // "Spear" (from 7, slash at 12) and "Hit" (from 13, no slash, so the loop breaks). A template
    // root's own name, such as MinionRoot, is not part of the path.
    Json* at = &doc;
    size_t from = 0;
    bool top = doc.contains("nodes");
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // A scene keeps its top level under "nodes"; from the second segment on, and from the
        // start in a template, the list is "children".
        Json& list = top ? (*at)["nodes"] : (*at)["children"];
        top = false;
        // A segment that matches no child leaves `at` on the parent, so callers must pass paths
        // that exist. An instance named by a template path such as "Character/Minion" cannot be
        // reached from here, because its slash splits it into two segments.
        for (auto& child : list)
            if (child.value("name", child.value("instance", "")) == name) at = &child;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    // The reference points into `doc`, so edits through it change the stored document. Use it at
    // once: erasing from a list above it or assigning `files` ends its life.
    return *at;
}

void DropComponent(Json& node, const std::string& type) {
    auto& list = node["components"];
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["type"] == type) {
            // The erase invalidates `it`, hence the return straight after it. Only the first
            // component of the type goes, and a type that is not there changes nothing.
            list.erase(it);
            return;
        }
}

void DropChild(Json& node, const std::string& name) {
    auto& list = node.contains("nodes") ? node["nodes"] : node["children"];
    // The name is compared whole, without splitting at slashes, so this can take the instance
    // "Character/Minion" out of the arena.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->value("name", it->value("instance", "")) == name) {
            list.erase(it);
            return;
        }
}

// Keeps a small asset tree in memory as JSON documents. A test edits `files`, and Check() writes
// them out to a scratch folder and returns the problems found there, an empty list meaning that
// all is well.
class AssetRules : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; the removal below clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("shaqi_asset_rules_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The game's layer names, which the templates refer to.
        const char* layers[] = {"Player", "Enemy", "Ground",       "Wall",
                                "Attack", "Parry", "PerfectDodge", "Sensor"};
        for (int i = 0; i < 8; ++i) engine::Layers::SetName(8 + i, layers[i]);
        // The keys are paths below the root without ".json", in the same form in which instances
        // and fields refer to them.
        files = {{"Character/Minion", Json::parse(kMinion)},
                 {"Character/Player", Json::parse(kPlayer)},
                 {"Character/Minion/MinionWeapon", Json{{"record", "WeaponSO"}, {"fields", Json::object()}}},
                 {"Scenes/Arena", Json::parse(kArena)}};
    }
    void TearDown() override { fs::remove_all(root); }
    std::vector<std::string> Check() {
        // Starts from an empty folder each time, so that no file from an earlier call can satisfy
        // or upset this check.
        fs::remove_all(root);
        for (auto& [path, doc] : files) {
            fs::path f = root / (path + ".json");
            fs::create_directories(f.parent_path());
            // The stream is a temporary: it is flushed and closed at the end of this statement,
            // before CheckAll reads the file.
            std::ofstream(f) << doc.dump();
        }
        auto& res = engine::Resources::Install(engine, root);
        res.SetRoot(root);
        return res.CheckAll();
    }
    fs::path root;
    std::map<std::string, Json> files;
    GameTestEngine engine;
};

}  // namespace

TEST_F(AssetRules, EachPartAFightLooksUpIsNamedWhereItIsMissing) {
    // Added once, ahead of the first Check(), although every Check() calls Install again; the
    // cases rely on the rules still holding in each later call.
    game::AddAssetRules(engine::Resources::Get());
    // With no problems in the untouched set, whatever a case reports comes from the piece it took
    // out. A failure here ends the test, since the counts below would mean nothing.
    ASSERT_EQ(Check(), std::vector<std::string>{}) << "the whole fight passes";
    // A deep copy, from which every case starts afresh.
    const std::map<std::string, Json> whole = files;
    struct Case {
        const char* name;
        std::function<void()> take;  // takes a piece out of `files`
        std::vector<std::string> problems;
    };
    // Looked up anew on each call, because assigning `files` between cases can replace the
    // documents and leave a kept reference dangling.
    auto minion = [&]() -> Json& { return files["Character/Minion"]; };
    auto arena = [&]() -> Json& { return files["Scenes/Arena"]; };
    // The problems are the beginnings of the expected messages, in no particular order. The weapon
    // data case reaches the MinionWeapon by position, as components[3] after Body, PhysicsCheck
    // and MinionAnimation, so the order in kMinion matters.
    const Case cases[] = {
        {"a minion without its bars",
         [&] { DropChild(minion(), "Bars"); },
         {"Character/Minion.json: node 'Minion': component 'Minion': needs a Minion_1_HealthFillBar beside "
          "it in "
          "its template, for its overhead bar",
          "Character/Minion.json: node 'Minion': component 'Minion': needs a Minion_1_ShaqiFillBar beside "
          "it"}},
        {"bars without their fill images",
         [&] { DropComponent(NodeAt(minion(), "Bars/ShaqiFill"), "UIImage"); },
         {"Character/Minion.json: node 'Bars/ShaqiFill': component 'Minion_1_ShaqiFillBar': needs a UIImage "
          "on its "
          "node, the fill image it shows"}},
        {"a hit volume without its Attack",
         [&] { DropComponent(NodeAt(minion(), "Minion/Spear/Hit"), "Attack"); },
         {"Character/Minion.json: node 'Minion/Spear/Hit': a sensor on the Attack layer without an Attack or "
          "a "
          "PreAttack: it is felt by nothing",
          "Character/Minion.json: node 'Minion': component 'Minion': needs a hit volume (an Attack) below "
          "it, or it "
          "never hits"}},
        {"an Attack without its sensor",
         [&] { DropComponent(NodeAt(minion(), "Minion/Spear/Hit"), "BoxShape"); },
         {"Character/Minion.json: node 'Minion/Spear/Hit': component 'Attack': needs a sensor shape on its "
          "node, or "
          "nothing ever enters it"}},
        {"no ParryBox",
         [&] { DropChild(NodeAt(minion(), "Minion"), "ParryBox"); },
         {"Character/Minion.json: node 'Minion': component 'Minion': needs a guard volume (a Parry) below "
          "it, or it "
          "never parries"}},
        {"a guard volume without its box",
         [&] { DropComponent(NodeAt(minion(), "Minion/ParryBox"), "BoxShape"); },
         {"Character/Minion.json: node 'Minion/ParryBox': component 'Parry': needs a sensor BoxShape on its "
          "node"}},
        {"the Minion node without its Minion",
         [&] { DropComponent(NodeAt(minion(), "Minion"), "Minion"); },
         {"Character/Minion.json: node 'Minion': MinionAnimation and MinionWeapon with no Minion at or above "
          "to "
          "use them",
          "Scenes/Arena.json: node 'EnemySpawnPoint': component 'EnemySpawnManager': field "
          "'minionTemplatePath': "
          "the template 'Character/Minion' holds no Minion, so no minion ever comes",
          "Scenes/Arena.json: a fight (it holds the Player) needs its first Minion placed"}},
        {"a minion without its weapon data",
         [&] { NodeAt(minion(), "Minion")["components"][3].erase("fields"); },
         {"Character/Minion.json: node 'Minion': component 'Minion': needs a MinionWeapon with its weapon "
          "data"}},
        {"a player without its weapon",
         [&] { DropComponent(files["Character/Player"], "PlayerWeapon"); },
         {"Character/Player.json: node 'Player': a fighter needs a PlayerWeapon on its node"}},
        {"a fight without a spawner",
         [&] { DropChild(arena(), "EnemySpawnPoint"); },
         {"Scenes/Arena.json: a fight (it holds the Player) needs an EnemySpawnManager, or no minion comes "
          "after "
          "the first"}},
        {"a fight without its first minion",
         [&] { DropChild(arena(), "Character/Minion"); },
         {"Scenes/Arena.json: a fight (it holds the Player) needs its first Minion placed, or the arena "
          "stays "
          "empty"}},
        {"a spawner of nothing",
         [&] {
             // A list of pairs that start with a string becomes an object, here one with the
             // single key minionTemplatePath. The placed minion stays in the arena, so only the
             // spawner is reported.
             NodeAt(arena(), "EnemySpawnPoint")["components"][0]["fields"] = {
                 {"minionTemplatePath", "Character/Nobody"}};
         },
         {"Scenes/Arena.json: node 'EnemySpawnPoint': component 'EnemySpawnManager': field "
          "'minionTemplatePath': "
          "no template builds at 'Character/Nobody'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files = whole;
        c.take();
        auto problems = Check();
        for (const std::string& want : c.problems) {
            bool found = false;
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            for (auto& p : problems) found = found || p.rfind(want, 0) == 0;
            EXPECT_TRUE(found) << "wanted: " << want << "\ngot:\n" << testing::PrintToString(problems);
        }
        // Equal counts rule out extra problems, which the search above would let through. Taking
        // the Attack off the Hit node, for example, must give exactly two: one for the sensor and
        // one for the Minion that can no longer hit.
        EXPECT_EQ(problems.size(), c.problems.size()) << testing::PrintToString(problems);
    }
}
