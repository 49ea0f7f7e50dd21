/*
 * Each frame places the node at the father's world position plus canvasOffset.
 */
#include "game/Scripts/UI/HealthBar/Minion_1_Data/Minion_1_Canvas.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UIRect.h"

namespace game {

void RegisterMinion_1_Canvas(engine::TypeRegistry& types) {
    engine::RegisterComponent<Minion_1_Canvas>(types, "Minion_1_Canvas", [](auto& r) {
        r.Field("father", &Minion_1_Canvas::father);
        r.Field("canvasOffset", &Minion_1_Canvas::canvasOffset);
    });
}

void Minion_1_Canvas::OnCreate() {
    rectTransform = Find<engine::UIRect>();
}

void Minion_1_Canvas::OnFrame() {
    // The offset is added along world axes, so it does not mirror when the body flips. Without a
    // father the canvas stays put.
    if (father) GetNode().SetWorldPosition(father->WorldPosition() + canvasOffset);
}

}  // namespace game
