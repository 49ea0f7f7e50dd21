#pragma once
// The base of everything the world pass draws: sprites, line strips, trails, particle emitters.
// A drawable has a sorting layer (by name) and an order in it, a material (by name) whose float
// properties it may override for itself, and an unlit flag for backdrops that ignore the lights.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Canvas.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"

namespace engine {

// World-space triangles a drawable hands to the renderer.
struct DrawList {
    std::vector<Vertex> vertices;  // positions in world units
    std::vector<int> indices;
    const Texture* texture = nullptr;
    float pixelsPerUnit = 100;  // of the camera being drawn, for choosing curve detail
    // Finds a texture by resource path (set by the renderer; null when it cannot be loaded).
    std::function<const Texture*(const std::string&)> loadTexture;
    // A dithered gradient texture of that many pixels (set by the renderer; null without one).
    std::function<const Texture*(const Gradient&, GradientMode, int, int)> gradientTexture;
    void Clear() {
        vertices.clear();
        indices.clear();
        texture = nullptr;
    }
    // Adds a convex polygon (a fan) in one colour.
    void AddConvex(const std::vector<Vec2>& points, Color c);
    void AddQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col);
    // A ribbon through `points` (world units); width and colour are asked per point at t in 0..1
    // along its length.
    void AddStrip(const std::vector<Vec2>& points, const std::function<float(float)>& widthAt,
                  const std::function<Color(float)>& colorAt);
    // Drops the triangles from index `first` on that lie wholly outside `crop` (in the space
    // `toLocal` maps the vertices into); the rest stay whole, so nothing left is drawn differently.
    void DropOutside(size_t first, const Affine2& toLocal, const Rect& crop);
};

class Drawable : public Component {
public:
    std::string sortingLayer = "Default";
    int orderInLayer = 0;
    std::string material = "Sprites/Default";
    bool unlit = false;

    // The shared material named by `material` (null when there is none of that name); setting one
    // directly takes precedence over the name.
    std::shared_ptr<Material> GetMaterial() const;
    void SetMaterial(std::shared_ptr<Material> m) { materialOverride_ = std::move(m); }

    // Per-drawable properties: they override the material's for this drawable only.
    void SetFloat(const std::string& property, float value) { floats_[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const;  // own, then material's
    bool HasOwnFloat(const std::string& property) const { return floats_.count(property) != 0; }
    void ClearFloats() { floats_.clear(); }

    bool Lit() const;
    int SortingIndex() const;  // position of the sorting layer; unknown names sort as "Default"

    // Fills `out` with this frame's triangles; nothing to draw leaves it empty.
    virtual void Submit(DrawList& out) = 0;

private:
    std::shared_ptr<Material> materialOverride_;
    std::map<std::string, float> floats_;
    mutable std::string warnedLayer_, warnedMaterial_;
};

}  // namespace engine
