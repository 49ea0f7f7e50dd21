/*
 * Keeps one manager per engine in an engine state slot and lets callers set blur and scale on a
 * whole layer of sprites. OnCreate claims the slot, Instance reads it and OnDestroy releases it.
 */
#include "game/Scripts/Effect/LayerBlurManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/EngineState.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"

namespace game {

namespace {
struct LayerBlurInstance {
    engine::Ref<LayerBlurManager> instance;
};
}  // namespace

void RegisterLayerBlurManager(engine::TypeRegistry& types) {
    engine::RegisterComponent<LayerBlurManager>(types, "LayerBlurManager", [](auto&) {});
}

LayerBlurManager* LayerBlurManager::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->State<LayerBlurInstance>().instance.Get() : nullptr;
}

void LayerBlurManager::OnCreate() {
    auto& slot = engine::Engine::Get().State<LayerBlurInstance>();
    if (slot.instance && slot.instance.Get() != this) {
        // Destroys the whole node, so other components on a duplicate's node go with it.
        engine::Object::Destroy(&GetNode());
        return;
    }
    slot.instance = this;
}

void LayerBlurManager::OnDestroy() {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return;
    auto& slot = e->State<LayerBlurInstance>();
    // Only the slot's holder may clear it: a rejected duplicate is destroyed too and must leave
    // the first manager registered.
    if (slot.instance.GetEvenIfDying() == this) slot.instance = nullptr;
}

void LayerBlurManager::SetLayerBlur(const std::string& layerName, float blur, float scaleBoost) {
    int layer = engine::Layers::NameToLayer(layerName);
    // A negative index means no such layer, so the call changes nothing.
    if (layer < 0) return;
    engine::Scene* scene = GetNode().GetScene();
    // The search spans the engine, hence the scene test below; it is dropped when this node has no
    // scene.
    for (engine::Sprite* s : engine::Engine::Get().FindAll<engine::Sprite>()) {
        engine::Node& n = s->GetNode();
        if (!s->IsActiveAndEnabled() || n.Layer() != layer || (scene && n.GetScene() != scene)) continue;
        s->SetFloat("_Blur", blur);
        s->SetFloat("_ScaleBoost", scaleBoost);
        engine::Vec3 sc = n.LocalScale();
        float k = 1 + scaleBoost;
        n.SetLocalScale({std::copysign(k, sc.x), sc.y * k, sc.z});
    }
}

}  // namespace game
