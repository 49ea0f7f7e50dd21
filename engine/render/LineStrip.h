#pragma once
// A polyline drawn as a ribbon: width from `startWidth` to `endWidth`, colour and alpha from a
// gradient along its length.
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Gradient.h"

namespace engine {

class LineStrip : public Drawable {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: positions are local to the node
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Gradient colorGradient;
    bool loop = false;
    Rect crop;  // triangles wholly outside it (local units) are left out; empty: none

    int PositionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : n); }
    void SetPosition(int i, Vec3 p) {
        if (i >= 0 && i < PositionCount()) positions[i] = p;
    }

    void Submit(DrawList& out) override;
};

}  // namespace engine
