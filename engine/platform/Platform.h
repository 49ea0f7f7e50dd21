#pragma once
// The platform: the window (or none), the event pump and the two frame drivers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct RunOptions {
    bool headless = false;
    long frames = -1;     // stop after this many frames (-1: no limit)
    double seconds = -1;  // stop after this much real (headless: simulated) time
    float headlessDt = 1.0f / 120.0f;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool unpaced = false;  // the window runs the next frame at once instead of pacing to the target rate
    std::string title = "ShaQi";
    std::vector<float> frameTimes;  // a replay: run exactly these frames with these real frame times
};

class Platform : public System {
public:
    explicit Platform(const RunOptions& options);
    ~Platform() override;

    // Opens the window; false with `error` set when no display can be opened.
    bool OpenWindow(std::string& error);
    bool Headless() const { return window_ == nullptr; }
    SDL_Window* Window() const { return window_; }
    // Whether SDL reports a touch screen laid over a display (never in a headless run, which opens
    // no video; touch pads do not count).
    bool HasTouchScreen() const;
    // Window size in window points (mouse positions come in these).
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    // Window size in the pixels drawn (more than the points on high-DPI screens); headless, the
    // screen size. Touches are scaled to these.
    int PixelWidth() const;
    int PixelHeight() const;
    void SetScreenSize(int w, int h);
    void ToggleFullscreen();

    // Every SDL event pumped in step 1 goes to these, in order.
    int AddEventHandler(std::function<void(const SDL_Event&)> handler);
    void RemoveEventHandler(int id);
    // Screen-size listeners (window resized, or headless size set).
    int AddResizeHandler(std::function<void(int, int)> handler);

    void OnPlatformEvents() override;
    void OnShutdown() override;

    // Runs frames until quit, the frame limit or the time limit; returns the number of frames run.
    long Run(Engine& engine);
    const RunOptions& Options() const { return options_; }
#ifdef __EMSCRIPTEN__
    // The browser's frame loop: returns at once; frames run on the page's animation frames until quit
    // or a limit, then `done` gets the number of frames run (it may destroy the engine).
    void RunInBrowser(Engine& engine, std::function<void(long frames)> done);
    // The browser loop's frames so far: their mean interval and the mean time a frame's work took.
    struct FrameStats {
        long frames = 0;
        double meanIntervalMs = 0, meanWorkMs = 0;
    };
    FrameStats BrowserFrameStats() const;
#endif

private:
    RunOptions options_;
    SDL_Window* window_ = nullptr;
    bool sdlVideo_ = false;
    int width_, height_;
    struct Handler {
        int id;
        std::function<void(const SDL_Event&)> fn;
    };
    std::vector<Handler> handlers_;
    std::vector<std::function<void(int, int)>> resizeHandlers_;
    int nextHandler_ = 1;
#ifdef __EMSCRIPTEN__
    struct BrowserLoop;
    std::unique_ptr<BrowserLoop> browserLoop_;
    bool fullscreenAsked_ = false;
#endif
};

}  // namespace engine
