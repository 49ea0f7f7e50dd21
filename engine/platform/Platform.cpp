#include "engine/platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/core/Log.h"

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
    if (!sdlVideo_) return false;
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
    return false;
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
        if (target > 0) {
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

}  // namespace engine
