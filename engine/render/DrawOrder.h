#pragma once
// What a frame draws, taken from the engine's lists of enabled components: cameras by depth,
// drawables by sorting layer and order in layer, lights; ties in creation order. Kept from frame to
// frame, so that drawing neither allocates nor sorts unless a list or a sort key changed. Internal
// to the render area.
#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class Drawable;
class Engine;
class Light2D;

class DrawOrder {
public:
    // Brings the lists up to date with `engine`; components marked for destruction are left out.
    void Update(Engine& engine);

    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Drawable*>& Drawables() const { return drawables_; }
    const std::vector<Light2D*>& Lights() const { return lights_; }

private:
    struct Item {
        Drawable* d;
        int layer, order;
        uint64_t id;
    };
    static bool Before(const Item& a, const Item& b);

    std::vector<Camera*> cameras_;
    std::vector<Item> items_;  // the enabled drawables at the last change of the list, sorted
    std::vector<Drawable*> drawables_;
    std::vector<Light2D*> lights_;
    const Engine* engine_ = nullptr;
    uint64_t drawablesVersion_ = 0;
};

}  // namespace engine
