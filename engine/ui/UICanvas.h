#pragma once
// The root of a user interface. Its children are drawn in order (later ones on top) after the world,
// scaled from the reference resolution: the scale blends (logarithmically) between matching the
// width (match 0) and matching the height (match 1). Canvases draw in increasing sortOrder.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Canvas.h"

namespace engine {

class Camera;

enum class UICanvasMode {
    Overlay,  // the whole screen
    Camera,   // the viewport of `camera` (the whole screen without one)
    World,    // a rectangle of referenceResolution units in the canvas node's space, seen by `camera`
              // (the main camera without one)
};

class UICanvas : public Component {
public:
    UICanvasMode renderMode = UICanvasMode::Overlay;
    Ref<Camera> camera;
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;

    // Screen pixels per canvas unit on a screen of this size.
    float ScaleFactor(int screenW, int screenH) const;
    float ScaleFactor() const;  // on the current screen
    // The camera the point tests go through (none for an overlay canvas).
    Camera* PointerCamera() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
