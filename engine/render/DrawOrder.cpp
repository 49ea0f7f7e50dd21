#include "engine/render/DrawOrder.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Light2D.h"

namespace engine {

bool DrawOrder::Before(const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return a.order != b.order ? a.order < b.order : a.id < b.id;
}

void DrawOrder::Update(Engine& engine) {
    // Both lists come in creation order; cameras are few, and sorted only when depths say so.
    cameras_.clear();
    for (Camera* c : engine.Enabled<Camera>()) cameras_.push_back(c);
    auto byDepth = [](Camera* a, Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->InstanceId() < b->InstanceId();
    };
    if (!std::is_sorted(cameras_.begin(), cameras_.end(), byDepth))
        std::sort(cameras_.begin(), cameras_.end(), byDepth);
    lights_.clear();
    for (Light2D* l : engine.Enabled<Light2D>()) lights_.push_back(l);

    // The drawables are copied only when one joins or leaves; the copy stays valid until then, as
    // a component leaves the list before it is freed. Their keys may change in any frame.
    auto view = engine.Enabled<Drawable>();
    bool sorted = true;
    if (engine_ != &engine || drawablesVersion_ != view.Version()) {
        engine_ = &engine;
        drawablesVersion_ = view.Version();
        items_.clear();
        for (Drawable* d : view) items_.push_back({d, 0, 0, d->InstanceId()});
        sorted = false;
    }
    const Item* last = nullptr;
    for (Item& it : items_) {
        if (!it.d->IsAlive()) continue;  // marked for destruction: its keys no longer matter
        it.layer = it.d->SortingIndex();
        it.order = it.d->orderInLayer;
        if (last && Before(it, *last)) sorted = false;
        last = &it;
    }
    if (!sorted) std::sort(items_.begin(), items_.end(), Before);
    drawables_.clear();
    for (const Item& it : items_)
        if (it.d->IsAlive()) drawables_.push_back(it.d);
}

}  // namespace engine
