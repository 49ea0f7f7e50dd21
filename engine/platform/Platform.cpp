#include "engine/platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

Platform::Platform(const RunOptions& options)
    : options_(options), width_(options.width), height_(options.height) {}

Platform::~Platform() {
    OnShutdown();
}

bool Platform::OpenWindow(std::string& error) {
    // Fingers and the mouse stay apart: the touch screen reports fingers only, and neither stands in
    // for the other (the UI routes both itself).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    sdlVideo_ = true;
    // SDL falls back to an invisible driver when there is no display; that is no window for a player.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
        error = "no display found (SDL video driver '" + driver + "')";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        sdlVideo_ = false;
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_,
                               height_, flags);
    if (!window_) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        sdlVideo_ = false;
        return false;
    }
    SDL_GetWindowSize(window_, &width_, &height_);
    return true;
}

bool Platform::HasTouchScreen() const {
#ifdef __EMSCRIPTEN__
    // The browser reports a touch device only after the first touch: ask the page instead.
    int touch = EM_ASM_INT({
        if (navigator.maxTouchPoints > 0) return 1;
        return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0;
    });
    return sdlVideo_ && touch != 0;
#else
    if (!sdlVideo_) return false;
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
    return false;
#endif
}

int Platform::PixelWidth() const {
    if (!window_) return width_;
    int w = width_, h = height_;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return w > 0 ? w : width_;
}

int Platform::PixelHeight() const {
    if (!window_) return height_;
    int w = width_, h = height_;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return h > 0 ? h : height_;
}

void Platform::SetScreenSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
    for (auto& fn : resizeHandlers_) fn(w, h);
}

void Platform::ToggleFullscreen() {
    if (!window_) return;
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int Platform::AddEventHandler(std::function<void(const SDL_Event&)> handler) {
    handlers_.push_back({nextHandler_, std::move(handler)});
    return nextHandler_++;
}

void Platform::RemoveEventHandler(int id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

int Platform::AddResizeHandler(std::function<void(int, int)> handler) {
    resizeHandlers_.push_back(std::move(handler));
    return static_cast<int>(resizeHandlers_.size());
}

void Platform::OnPlatformEvents() {
    if (!sdlVideo_) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                Engine::Get().RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    SetScreenSize(ev.window.data1, ev.window.data2);
                break;
            case SDL_KEYDOWN:
                if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) ToggleFullscreen();
                break;
#ifdef __EMSCRIPTEN__
            case SDL_FINGERDOWN:
                // A phone's page plays fullscreen from the first tap; browsers grant it only for a
                // gesture, and SDL defers the request to the touch's own handler.
                if (!fullscreenAsked_ && window_ &&
                    !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
                    fullscreenAsked_ = true;
                    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
#endif
            default:
                break;
        }
        auto copy = handlers_;
        for (auto& h : copy) h.fn(ev);
    }
}

void Platform::OnShutdown() {
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlVideo_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        sdlVideo_ = false;
    }
}

long Platform::Run(Engine& engine) {
    long frames = 0;
    auto limitReached = [&](double elapsed) {
        if (options_.frames >= 0 && frames >= options_.frames) return true;
        if (options_.seconds >= 0 && elapsed + 1e-9 >= options_.seconds) return true;
        return false;
    };
    if (!options_.frameTimes.empty()) {
        // Recorded times are floats: allow for their rounding when summing towards --seconds.
        double elapsed = 0;
        for (float dt : options_.frameTimes) {
            if (engine.QuitRequested() || limitReached(elapsed + 1e-6)) break;
            engine.RunFrame(dt);
            elapsed += std::clamp(dt, 0.0f, engine.time.maxDeltaTime);
            ++frames;
        }
        return frames;
    }
    if (Headless()) {
        // Count frames up front: summing the frame time would drift past the limit by one frame.
        long limit = options_.frames;
        if (options_.seconds >= 0) {
            // The command line keeps both in range; saturate rather than overflow all the same.
            double count = std::ceil(options_.seconds / options_.headlessDt - 1e-4);
            long bySeconds = count >= 9e18 || !(count == count) ? std::numeric_limits<long>::max()
                                                                : static_cast<long>(std::max(count, 0.0));
            limit = limit < 0 ? bySeconds : std::min(limit, bySeconds);
        }
        while (!engine.QuitRequested() && (limit < 0 || frames < limit)) {
            engine.RunFrame(options_.headlessDt);
            ++frames;
        }
        return frames;
    }
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    auto last = start;
    while (!engine.QuitRequested()) {
        auto frameStart = clock::now();
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        engine.RunFrame(frames == 0 ? 1.0f / 120.0f : dt);
        ++frames;
        if (limitReached(std::chrono::duration<double>(clock::now() - start).count())) break;
        int target = engine.time.targetFrameRate;
        if (target > 0 && !options_.unpaced) {
            auto due = frameStart + std::chrono::duration_cast<clock::duration>(
                                        std::chrono::duration<double>(1.0 / target));
            // Sleep most of the wait, spin the last millisecond for an even pace.
            auto now = clock::now();
            if (due - now > std::chrono::milliseconds(2))
                std::this_thread::sleep_until(due - std::chrono::milliseconds(1));
            while (clock::now() < due) std::this_thread::yield();
        }
    }
    return frames;
}

#ifdef __EMSCRIPTEN__
struct Platform::BrowserLoop {
    Platform* platform;
    Engine* engine;
    std::function<void(long)> done;
    long frames = 0;
    double start = 0, last = 0;
    double work = 0;  // seconds spent in the engine's frames

    static void Frame(void* arg) {
        auto* loop = static_cast<BrowserLoop*>(arg);
        const RunOptions& o = loop->platform->options_;
        double now = emscripten_get_now() / 1000.0;
        float dt = loop->frames == 0 ? 1.0f / 120.0f : static_cast<float>(now - loop->last);
        loop->last = now;
        loop->engine->RunFrame(dt);
        loop->work += emscripten_get_now() / 1000.0 - now;
        ++loop->frames;
        bool limit = (o.frames >= 0 && loop->frames >= o.frames) ||
                     (o.seconds >= 0 && emscripten_get_now() / 1000.0 - loop->start + 1e-9 >= o.seconds);
        if (!loop->engine->QuitRequested() && !limit) return;
        emscripten_cancel_main_loop();
        // `done` may destroy the engine and this platform with it: nothing of them is used after.
        auto done = std::move(loop->done);
        long frames = loop->frames;
        done(frames);
    }
};

void Platform::RunInBrowser(Engine& engine, std::function<void(long frames)> done) {
    browserLoop_ = std::make_unique<BrowserLoop>();
    browserLoop_->platform = this;
    browserLoop_->engine = &engine;
    browserLoop_->done = std::move(done);
    browserLoop_->start = browserLoop_->last = emscripten_get_now() / 1000.0;
    // The page's animation frames pace the loop (the display's rate); nothing waits in between.
    emscripten_set_main_loop_arg(&BrowserLoop::Frame, browserLoop_.get(), 0, 0);
}

Platform::FrameStats Platform::BrowserFrameStats() const {
    FrameStats s;
    if (!browserLoop_ || browserLoop_->frames < 2) return s;
    s.frames = browserLoop_->frames;
    s.meanIntervalMs = 1000.0 * (browserLoop_->last - browserLoop_->start) / (s.frames - 1);
    s.meanWorkMs = 1000.0 * browserLoop_->work / s.frames;
    return s;
}
#endif

}  // namespace engine
