/*
 * Overlap events of the range volume become paired calls on ITargetDetect: the enemy is told about
 * the player's node, then the player about the enemy's. Entering and leaving use the same filter,
 * so a shape ignored on the way in is ignored on the way out.
 */
#include "game/Scripts/General/TargetDetect.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Shape.h"
#include "game/Scripts/Utility/ComponentFinder.h"
#include "game/Scripts/Utility/Interfaces.h"

namespace game {

void RegisterTargetDetect(engine::TypeRegistry& types) {
    engine::RegisterComponent<TargetDetect>(types, "TargetDetect",
                                            [](auto& r) { r.Field("player", &TargetDetect::player); });
}

namespace {
// The fighter behind an enemy's box collider; null for any other shape or object.
ITargetDetect* EnemyBehind(engine::Shape& other, engine::Node*& enemyNode) {
    engine::Node& node = other.GetNode();
    if (!node.CompareTag("Enemy") || other.Kind() != engine::ShapeKind::Box) return nullptr;
    auto* detect = ComponentFinder::FindInParent<ITargetDetect>(&node);
    // The interface gives no node, so it is cast across to the component that implements it. The
    // node passed on is that component's, not the collider's, and enemyNode stays null if the cast
    // fails.
    if (auto* c = dynamic_cast<engine::Component*>(detect)) enemyNode = &c->GetNode();
    return detect;
}
}  // namespace

void TargetDetect::OnOverlapBegin(engine::Shape& other) {
    engine::Node* enemy = nullptr;
    ITargetDetect* enemyDetect = EnemyBehind(other, enemy);
    if (!enemyDetect || !player) return;
    enemyDetect->TargetDetected(player.Get());
    if (auto* own = player->Find<ITargetDetect>()) own->TargetDetected(enemy);
}

void TargetDetect::OnOverlapEnd(engine::Shape& other) {
    engine::Node* enemy = nullptr;
    ITargetDetect* enemyDetect = EnemyBehind(other, enemy);
    if (!enemyDetect || !player) return;
    enemyDetect->TargetLost(player.Get());
    if (auto* own = player->Find<ITargetDetect>()) own->TargetLost(enemy);
    // The insert succeeds only the first time an id is seen, which limits the warning to one per
    // enemy.
    if (lostLogged_.insert(enemy ? enemy->InstanceId() : 0).second) engine::Log::Warning("移除新敌人");
}

}  // namespace game
