#pragma once
// The renderer: one drawing path over three backends. The window backend draws with an accelerated
// SDL renderer on the platform's window; the software backend draws into an offscreen surface of a
// fixed size (headless screenshots, tests); with none nothing is drawn.
//
// Each frame (step 8) every enabled camera draws the world in increasing depth: the drawables sorted
// by sorting layer, then order in layer, then creation order; lit ones take the light at their
// corners (large shapes cut into cells), so the whole world draws in one pass.
// Then the screen-space drawers run (the UI canvas), then the debug overlay (F3; F4 adds node names).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Canvas.h"

struct SDL_Rect;

namespace engine {

class Light2D;
class Platform;

enum class RenderBackend { Window, Software, None };

struct RenderOptions {
    RenderBackend backend = RenderBackend::Software;
    int width = 1280;  // software surface size; the window backend follows the window
    int height = 720;
    std::string assetRoot;  // textures and the overlay font are found below it
    float lightCell = 24;  // pixels: lit shapes larger than this are cut into cells the light can vary across
    bool drawEveryFrame = true;  // false: draw only the frames that are captured
};

class RenderSystem : public System {
public:
    // `platform` gives the window (window backend), screen resizes and the F3/F4 keys; may be null.
    explicit RenderSystem(RenderOptions options, Platform* platform = nullptr);
    ~RenderSystem() override;

    // Makes the renderer; false with `error` set when it cannot (the backend then acts as none).
    bool Init(std::string& error);
    RenderBackend Backend() const { return backend_; }
    bool Drawing() const { return backend_ != RenderBackend::None; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Canvas& GetCanvas() { return *canvas_; }
    const RenderOptions& Options() const { return options_; }
    // Resource path ("Art/Scarf", extension optional) to a file below the asset root.
    std::string ResolveAsset(const std::string& path) const;

    // Screen-space drawing after the world, lowest order first, equal orders in the order added.
    int AddOverlayDrawer(int order, std::function<void(Canvas&)> drawer);
    void RemoveOverlayDrawer(int id);

    // Draws the current state now (the frame does this in step 8); `present` shows it in the window.
    void DrawFrame(bool present = true);

    // Screenshots: `CaptureAt` writes the picture of frame N (counted from 1) once it is drawn;
    // `SaveScreenshot` writes the current picture (the last frame drawn). PNG.
    void CaptureAt(uint64_t frame, std::string file);
    bool SaveScreenshot(const std::string& file, std::string* error = nullptr);
    size_t PendingCaptures() const { return captures_.size(); }
    // Why captured frames could not be written (each names its file); the run reports them at its end.
    const std::vector<std::string>& CaptureErrors() const { return captureErrors_; }
    // The pixels of the last frame drawn, RGBA, row by row; (0,0,0,0) outside the screen.
    const std::vector<uint8_t>& ReadPixels();
    Color32 PixelAt(int x, int y);

    // Debug overlay: frame time, the DebugDraw sources (physics shapes) and, on demand, node names.
    void SetDebugOverlay(bool on) { debugOverlay_ = on; }
    bool DebugOverlay() const { return debugOverlay_; }
    void SetShowNodeNames(bool on) { showNodeNames_ = on; }
    bool ShowNodeNames() const { return showNodeNames_; }
    float LastFrameMs() const { return frameMs_; }
    // The overlay's text at a screen position (top left of the text), for screen-space drawers.
    void DrawOverlayText(Vec2 at, std::string_view text, Color c) { DrawText(at, text, c); }
    float LastDrawMs() const { return drawMs_; }
    int LastDrawnCount() const { return drawnCount_; }  // drawables drawn in the last frame
    // The number of the frame last drawn (0 before the first).
    uint64_t LastDrawnFrame() const { return lastDrawnFrame_; }
    // Frames the window has shown: a frame that would draw the very picture it shows is skipped.
    uint64_t ShownFrames() const { return shownFrames_; }

    // Software backend: a new surface of this size (the window backend follows the window).
    void Resize(int w, int h);

    // The renderer of the current engine, if it has one.
    static RenderSystem* Current();

    void OnDraw() override;
    void OnShutdown() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderOptions options_;
    Platform* platform_;
    RenderBackend backend_;
    std::unique_ptr<Canvas> canvas_;
    int width_ = 0, height_ = 0;
    struct Overlay {
        int id, order;
        std::function<void(Canvas&)> fn;
    };
    std::vector<Overlay> overlays_;
    int nextOverlay_ = 1;
    struct Capture {
        uint64_t frame;
        std::string file;
    };
    std::vector<Capture> captures_;
    std::vector<std::string> captureErrors_;
    std::vector<uint8_t> pixels_;
    bool pixelsValid_ = false;
    uint64_t lastDrawnFrame_ = 0;
    bool drawnOnce_ = false;
    bool presented_ = false;  // the window's back buffer no longer holds the last frame
    bool redrawAll_ = false;  // the next frame is drawn and shown even if it repeats the last
    uint64_t shownFrames_ = 0;
    bool debugOverlay_ = false, showNodeNames_ = false;
    float frameMs_ = 0, drawMs_ = 0;
    int drawnCount_ = 0;
    int eventHandler_ = 0;
    double lastDrawClock_ = -1;

    void DrawWorld();
    // The lights of one camera on screen; `origin`: the screen point of world (0, 0).
    void GatherLights(const std::vector<Light2D*>& lights, Vec2 origin, float ppu);
    void DrawDebugOverlay();
    void DrawText(Vec2 at, std::string_view text, Color c);
    bool WritePng(const std::string& file, std::string* error);
};

}  // namespace engine
