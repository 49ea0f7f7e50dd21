// What the game's objects need of their templates and scenes beyond well-formed fields: the parts
// each one looks up by type when it is made, the shapes its volumes are felt through, and the fight
// a scene with a player must hold. Each of these, missing, loads without an error and fails in play
// (a minion with no bars, a spear that never hits, an arena that stays empty), so --check-assets
// names them with the file and the node.
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UIImage.h"
#include "game/Game.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/Character.h"
#include "game/Scripts/General/Parry.h"
#include "game/Scripts/General/PhysicsCheck.h"
#include "game/Scripts/General/TargetDetect.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Player/PerfectDodge.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerWeapon.h"
#include "game/Scripts/UI/HealthBar/Minion_1_Data/Minion_1_FillBar.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game {

namespace {

using Built = engine::Resources::Built;
using Problems = std::vector<std::string>;

engine::Shape* SensorOn(const engine::Node& node, bool boxOnly) {
    for (auto& c : node.Components())
        if (auto* s = dynamic_cast<engine::Shape*>(c.get()))
            if (s->sensor && (!boxOnly || s->Kind() == engine::ShapeKind::Box)) return s;
    return nullptr;
}

// A volume is felt through a sensor on its own node; the guard volumes find theirs as a box.
template <class Volume>
void NeedsSensor(const Built& built, engine::Node& node, const char* type, bool box, Problems& problems) {
    if (node.Find<Volume>() && !SensorOn(node, box))
        problems.push_back(built.Where(node) + ": component '" + type + "': needs a sensor " +
                           (box ? "BoxShape" : "shape") + " on its node, or nothing ever enters it");
}

// The layers of the volumes, each with the components that give a sensor on it a meaning.
template <class A, class B>
void LayerNeeds(const Built& built, engine::Node& node, const char* layer, const char* what,
                Problems& problems) {
    if (node.Layer() != engine::Layers::NameToLayer(layer) || !SensorOn(node, false)) return;
    if (node.Find<A>() || node.Find<B>()) return;
    problems.push_back(built.Where(node) + ": a sensor on the " + layer + " layer without " + what +
                       ": it is felt by nothing");
}

template <class Part>
bool Has(const engine::Node& node) {
    return node.FindInChildren<Part>(true) != nullptr;
}

// The minion's bars sit beside it in its template: the first of each found up its ancestors.
template <class Bar>
Bar* BarOf(const engine::Node& minion) {
    for (const engine::Node* n = minion.Parent(); n; n = n->Parent())
        if (Bar* b = n->FindInChildren<Bar>(true)) return b;
    return nullptr;
}

void CheckFighter(const Built& built, engine::Node& node, Problems& problems) {
    if (!node.Find<Character>()) return;
    const std::string at = built.Where(node) + ": a fighter ";
    if (!node.Find<engine::Body>()) problems.push_back(at + "needs a Body on its node: nothing moves it");
    if (!node.Find<PhysicsCheck>())
        problems.push_back(at + "needs a PhysicsCheck on its node: it never finds the ground");
    if (node.Find<Player>()) {
        if (!node.Find<PlayerAnimation>()) problems.push_back(at + "needs a PlayerAnimation on its node");
        if (!node.Find<PlayerWeapon>()) problems.push_back(at + "needs a PlayerWeapon on its node");
    }
    if (!node.Find<Minion>()) return;
    const std::string minion = built.Where(node) + ": component 'Minion': ";
    if (!Has<MinionAnimation>(node)) problems.push_back(minion + "needs a MinionAnimation at or below it");
    auto* weapon = node.FindInChildren<MinionWeapon>(true);
    if (!weapon || !weapon->minionWeaponSO)
        problems.push_back(minion + "needs a MinionWeapon with its weapon data at or below it");
    if (!Has<Attack>(node))
        problems.push_back(minion + "needs a hit volume (an Attack) below it, or it never hits");
    if (!Has<Parry>(node))
        problems.push_back(minion + "needs a guard volume (a Parry) below it, or it never parries");
    auto bar = [&](auto* found, const char* type) {
        if (!found)
            problems.push_back(minion + "needs a " + type +
                               " beside it in its template, for its overhead bar");
        else if (!found->GetNode().template Find<engine::UIImage>())
            problems.push_back(built.Where(found->GetNode()) + ": component '" + type +
                               "': needs a UIImage on its node, the fill image it shows");
    };
    bar(BarOf<Minion_1_HealthFillBar>(node), "Minion_1_HealthFillBar");
    bar(BarOf<Minion_1_ShaqiFillBar>(node), "Minion_1_ShaqiFillBar");
}

// Parts a minion looks up below itself, with no minion above them: the node lost its Minion.
void NeedsMinionAbove(const Built& built, engine::Node& node, Problems& problems) {
    std::string parts;
    if (node.Find<MinionAnimation>()) parts = "MinionAnimation";
    if (node.Find<MinionWeapon>()) parts += std::string(parts.empty() ? "" : " and ") + "MinionWeapon";
    if (!parts.empty() && !node.FindInAncestors<Minion>())
        problems.push_back(
            built.Where(node) + ": " + parts +
            " with no Minion at or above to use them (does the minion's node lack its Minion?)");
}

void CheckSpawner(const Built& built, engine::Node& node, Problems& problems) {
    auto* spawner = node.Find<EnemySpawnManager>();
    if (!spawner) return;
    const std::string& path = spawner->minionTemplatePath;
    bool minion = false;
    bool found = engine::Resources::Get().InspectTemplate(
        path, [&](engine::Node& root) { minion = root.FindInChildren<Minion>(true) != nullptr; });
    std::string at = built.Where(node) + ": component 'EnemySpawnManager': field 'minionTemplatePath': ";
    if (!found)
        problems.push_back(at + "no template builds at '" + path + "', so no minion ever comes");
    else if (!minion)
        problems.push_back(at + "the template '" + path + "' holds no Minion, so no minion ever comes");
}

void CheckNode(const Built& built, engine::Node& node, Problems& problems) {
    if (built.InInstance(node)) return;  // its own template's check names it, once
    NeedsSensor<Attack>(built, node, "Attack", false, problems);
    NeedsSensor<PreAttack>(built, node, "PreAttack", false, problems);
    NeedsSensor<Parry>(built, node, "Parry", true, problems);
    NeedsSensor<ParryReturn>(built, node, "ParryReturn", true, problems);
    NeedsSensor<PerfectDodge>(built, node, "PerfectDodge", false, problems);
    NeedsSensor<TargetDetect>(built, node, "TargetDetect", false, problems);
    LayerNeeds<Attack, PreAttack>(built, node, "Attack", "an Attack or a PreAttack", problems);
    LayerNeeds<Parry, ParryReturn>(built, node, "Parry", "a Parry or a ParryReturn", problems);
    CheckFighter(built, node, problems);
    NeedsMinionAbove(built, node, problems);
    CheckSpawner(built, node, problems);
}

// A scene with the player is a fight: its first minion is placed, and the spawner brings the next
// when one dies. Without either the arena stays empty for good.
void CheckFight(const Built& built, Problems& problems) {
    if (built.kind != engine::AssetKind::Scene) return;
    bool player = false, spawner = false, minion = false;
    for (engine::Node* root : built.roots) {
        player = player || Has<Player>(*root);
        spawner = spawner || Has<EnemySpawnManager>(*root);
        minion = minion || Has<Minion>(*root);
    }
    if (!player) return;
    if (!spawner)
        problems.push_back(built.file +
                           ": a fight (it holds the Player) needs an EnemySpawnManager, or no "
                           "minion comes after the first");
    if (!minion)
        problems.push_back(built.file +
                           ": a fight (it holds the Player) needs its first Minion placed, or the "
                           "arena stays empty: the spawner brings one only when one dies");
}

}  // namespace

void AddAssetRules(engine::Resources& resources) {
    resources.AddBuildCheck([](const Built& built, Problems& problems) {
        for (engine::Node* root : built.roots)
            root->Visit([&](engine::Node& node) { CheckNode(built, node, problems); });
        CheckFight(built, problems);
    });
}

}  // namespace game
