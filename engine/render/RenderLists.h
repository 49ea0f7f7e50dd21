#pragma once
// The cameras, drawables and lights that are enabled, kept as they are enabled and disabled so that
// drawing a frame never walks the scene tree. Internal to the render area.
#include <algorithm>
#include <vector>

namespace engine {

class Camera;
class Drawable;
class Light2D;

struct RenderLists {
    std::vector<Camera*> cameras;
    std::vector<Drawable*> drawables;
    std::vector<Light2D*> lights;

    // The lists of the current engine (a stand-in without one).
    static RenderLists& Current();

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    // Order in a list carries no meaning (the readers sort), so removal swaps the last one in.
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    }
};

}  // namespace engine
