/*
 * Works out how large a canvas is drawn and which camera its pointer tests use, and keeps it
 * listed with UISystem while it is enabled. The scale without arguments picks the pixel area, the
 * screen or a camera's viewport, and hands it to the sized overload.
 */
#include "engine/ui/UICanvas.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"

namespace engine {

template <>
struct EnumNames<UICanvasMode> {
    static const std::vector<std::pair<const char*, UICanvasMode>>& Table() {
        static const std::vector<std::pair<const char*, UICanvasMode>> t = {
            {"Overlay", UICanvasMode::Overlay},
            {"Camera", UICanvasMode::Camera},
            {"World", UICanvasMode::World}};
        return t;
    }
};

void RegisterUICanvas(TypeRegistry& types) {
    RegisterComponent<UICanvas>(types, "UICanvas", [](auto& r) {
        r.Field("renderMode", &UICanvas::renderMode);
        r.Field("camera", &UICanvas::camera);
        r.Field("referenceResolution", &UICanvas::referenceResolution);
        r.Field("matchWidthOrHeight", &UICanvas::matchWidthOrHeight);
        r.Field("sortOrder", &UICanvas::sortOrder);
    });
}

float UICanvas::ScaleFactor(int screenW, int screenH) const {
    if (renderMode == UICanvasMode::World) return 1;
    float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
    float m = Clamp01(matchWidthOrHeight);
    // Blending logarithms makes doubling and halving cancel out. With a 1920x1080 reference, a
    // 3840x540 screen and match 0.5, the logs 1 and -1 blend to 0, a scale of 1. The lower bounds
    // of 1 keep a zero size out of log2.
    float lw = std::log2(std::max(1, screenW) / rw), lh = std::log2(std::max(1, screenH) / rh);
    return std::exp2(Lerp(lw, lh, m));
}

float UICanvas::ScaleFactor() const {
    int w, h;
    Camera::ScreenSize(w, h);
    if (renderMode == UICanvasMode::Camera && camera) {
        Rect vp = camera->PixelRect(w, h);
        return ScaleFactor(int(std::lround(vp.w)), int(std::lround(vp.h)));
    }
    return ScaleFactor(w, h);
}

Camera* UICanvas::PointerCamera() const {
    if (renderMode == UICanvasMode::Overlay) return nullptr;
    // A Camera canvas without a camera gets null, like an overlay.
    if (camera) return camera.Get();
    return renderMode == UICanvasMode::World ? Camera::Main() : nullptr;
}

void UICanvas::OnEnable() {
    UISystem::Get().AddCanvas(this);
}

void UICanvas::OnDisable() {
    if (auto* ui = UISystem::Find()) ui->RemoveCanvas(this);
}

}  // namespace engine
