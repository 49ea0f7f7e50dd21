/*
 * Turns shapes into indexed triangles in a DrawList, and resolves a drawable's material, float
 * properties and sorting layer from their names. The methods that add shapes append vertices, then
 * indices offset by the vertex count found on entry, so several shapes can share one list. Names
 * are looked up on each call, so a change of name takes effect at the next call without further
 * steps.
 */
#include "engine/render/Drawable.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/SortingLayers.h"

namespace engine {

void DrawList::AddConvex(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 3) return;
    int base = static_cast<int>(vertices.size());
    for (auto& p : pts) vertices.push_back({p, c, {}});
    // A fan around the first point: five points with base 10 give 10-11-12, 10-12-13 and 10-13-14.
    // A concave outline would be filled wrongly.
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i)
        indices.insert(indices.end(), {base, base + i, base + i + 1});
}

// Compacts the index list in place: kept never runs ahead of t, so no index is overwritten before
// it is read. The vertices of dropped triangles stay in the list unreferenced, which keeps the
// remaining indices valid. `first` has to be the start of a triangle.
void DrawList::DropOutside(size_t first, const Affine2& toLocal, const Rect& crop) {
    size_t kept = first;
    for (size_t t = first; t + 2 < indices.size(); t += 3) {
        bool out[4] = {true, true, true, true};  // beyond the left, right, bottom, top edge
        for (size_t k = t; k < t + 3; ++k) {
            Vec2 p = toLocal.Apply(vertices[size_t(indices[k])].pos);
            // A flag survives only when all three corners lie beyond the same edge. A triangle
            // that passes a corner of the crop without touching it is therefore kept, and so is
            // one that just touches an edge.
            out[0] = out[0] && p.x < crop.x;
            out[1] = out[1] && p.x > crop.x + crop.w;
            out[2] = out[2] && p.y < crop.y;
            out[3] = out[3] && p.y > crop.y + crop.h;
        }
        if (out[0] || out[1] || out[2] || out[3]) continue;
        for (size_t k = t; k < t + 3; ++k) indices[kept++] = indices[k];
    }
    indices.resize(kept);
}

void DrawList::AddQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {{a, col, {}}, {b, col, {}}, {c, col, {}}, {d, col, {}}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Material> Drawable::GetMaterial() const {
    // An override hides the name entirely, so a missing name is not reported while one is set.
    if (materialOverride_) return materialOverride_;
    auto m = Materials::Find(material);
    // Remembers the last name that failed, so a drawable asking every frame logs it once.
    if (!m && warnedMaterial_ != material) {
        warnedMaterial_ = material;
        Log::Warning("{} on '{}': there is no material named '{}'", "Drawable", GetNode().Name(), material);
    }
    return m;
}

float Drawable::GetFloat(const std::string& property, float fallback) const {
    auto it = floats_.find(property);
    if (it != floats_.end()) return it->second;
    if (auto m = GetMaterial()) return m->GetFloat(property, fallback);
    return fallback;
}

bool Drawable::Lit() const {
    if (unlit) return false;
    auto m = GetMaterial();
    // Without a material the drawable counts as lit.
    return !m || m->Lit();
}

int Drawable::SortingIndex() const {
    int i = SortingLayers::IndexOf(sortingLayer);
    if (i >= 0) return i;
    if (warnedLayer_ != sortingLayer) {
        warnedLayer_ = sortingLayer;
        Log::Warning("Drawable on '{}': there is no sorting layer named '{}'", GetNode().Name(),
                     sortingLayer);
    }
    // Falls back to "Default", and to 0 if that layer is missing too, so the result is never
    // negative.
    int d = SortingLayers::IndexOf("Default");
    return d < 0 ? 0 : d;
}

}  // namespace engine

namespace engine {

void DrawList::AddStrip(const std::vector<Vec2>& pts, const std::function<float(float)>& widthAt,
                        const std::function<Color(float)>& colorAt) {
    // Drop repeated points: they have no direction.
    std::vector<Vec2> p;
    p.reserve(pts.size());
    // Compares squared distance with the last point kept, so the limit is 1e-5 units and many tiny
    // steps still add up to a new point.
    for (auto& q : pts)
        if (p.empty() || (q - p.back()).SqrLength() > 1e-10f) p.push_back(q);
    if (p.size() < 2) return;
    std::vector<float> along(p.size(), 0);
    for (size_t i = 1; i < p.size(); ++i) along[i] = along[i - 1] + Vec2::Distance(p[i - 1], p[i]);
    float total = along.back();
    int base = static_cast<int>(vertices.size());
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 dIn = i > 0 ? (p[i] - p[i - 1]).Normalized() : (p[1] - p[0]).Normalized();
        Vec2 dOut = i + 1 < p.size() ? (p[i + 1] - p[i]).Normalized() : dIn;
        Vec2 n{-(dIn.y + dOut.y), dIn.x + dOut.x};
        n = n.Normalized();
        // Where the path doubles straight back the two directions cancel, so the incoming edge's
        // normal is used.
        if (n.SqrLength() == 0) n = {-dIn.y, dIn.x};
        // Miter length, capped so that sharp turns do not spike.
        float cosHalf = Vec2::Dot(n, Vec2{-dIn.y, dIn.x});
        // A right-angle turn has cosHalf 0.707 and widens by 1.41; the floor of 0.5 limits the
        // factor to 2, reached at a turn of 120 degrees.
        float miter = 1.0f / std::max(cosHalf, 0.5f);
        float t = total > 0 ? along[i] / total : 0;
        float hw = widthAt(t) * 0.5f * miter;
        Color c = colorAt(t);
        vertices.push_back({p[i] + n * hw, c, {}});
        vertices.push_back({p[i] - n * hw, c, {}});
    }
    for (int i = 0; i + 1 < static_cast<int>(p.size()); ++i) {
        int a = base + 2 * i;
        // Each point owns two vertices, one on either side. With base 0 the first segment becomes
        // 0-1-3 and 0-3-2.
        indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
}

}  // namespace engine
