/*
 * Turns the player's overlaps with tutorial volumes into events that show or hide tips and the
 * lesson icon. CountsForTeachArea filters every overlap first. Tip areas use canTrigger to show
 * once, while the lesson area listens for the end of the tutorial and then stays quiet.
 */
#include "game/Scripts/Teach/TipArea.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Shape.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Teach/TeachStageManager.h"

namespace game {

void RegisterTipAreas(engine::TypeRegistry& types) {
    // No fields are registered; each tip area's event names come from its constructor.
    engine::RegisterComponent<JumpTipArea>(types, "JumpTipArea", [](auto&) {});
    engine::RegisterComponent<RunTipArea>(types, "RunTipArea", [](auto&) {});
    engine::RegisterComponent<FormalTeachArea>(types, "FormalTeachArea", [](auto&) {});
}

bool CountsForTeachArea(const engine::Shape& other) {
    // The player's round sensors reach further than its body; only the body box walks in.
    return other.GetNode().CompareTag("Player") && TeachStageManager::Instance() &&
           other.Kind() == engine::ShapeKind::Box;
}

void TipArea::OnOverlapBegin(engine::Shape& other) {
    if (!canTrigger || !CountsForTeachArea(other)) return;
    EventCenter::Instance().EventTrigger(eventBeginName);
    // Cleared only after an accepted overlap, so another shape passing through doesn't use up the
    // tip.
    canTrigger = false;
}

void TipArea::OnOverlapEnd(engine::Shape& other) {
    // canTrigger isn't asked here: it is already false when the player leaves after the first tip.
    if (!CountsForTeachArea(other)) return;
    EventCenter::Instance().EventTrigger(eventEndName);
}

void FormalTeachArea::OnEnable() {
    EventCenter::Instance().AddEventListener(
        Events::TeachFinished, engine::Callback<void()>::Bind(this, &FormalTeachArea::TeachFinished));
}

void FormalTeachArea::OnDisable() {
    EventCenter::Instance().RemoveEventListener(
        Events::TeachFinished, engine::Callback<void()>::Bind(this, &FormalTeachArea::TeachFinished));
}

void FormalTeachArea::OnOverlapBegin(engine::Shape& other) {
    // Until the tutorial finishes, each accepted entry raises the icon event again, unlike the
    // tips.
    if (teachFinished || !CountsForTeachArea(other)) return;
    EventCenter::Instance().EventTrigger(Events::ShowTeachIcon);
}

}  // namespace game
