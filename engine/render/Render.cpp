#include "engine/render/Render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/core/PathContainment.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/Drawable.h"
#include "engine/render/Light2D.h"

namespace engine {

namespace {

// Each bad texture path is reported once.
struct ReportedTexturePaths {
    std::set<std::string> paths;
};

double ClockMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The pixel rectangle of a camera, snapped to whole pixels so bars and viewports meet exactly.
SDL_Rect SnapRect(const Rect& r) {
    int x0 = SaturatingInt(std::round(r.x)), y0 = SaturatingInt(std::round(r.y));
    int x1 = SaturatingInt(std::round(double(r.x) + r.w)), y1 = SaturatingInt(std::round(double(r.y) + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// One drawable's triangles in screen space, kept while a run of lit drawables is gathered.
struct ScreenBatch {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    const Texture* texture = nullptr;
};

// The motion blur of a shape: its outline (the convex hull of its points, scaled about `centre`)
// swept back by `offset`. Each edge that faces the sweep drags a band behind it that fades from about
// half the shape's alpha to nothing, so the streak starts at the shape's edge.
void SweptHull(const std::vector<Vertex>& shape, Vec2 centre, float scale, Vec2 offset, ScreenBatch& out) {
    std::vector<Vertex> pts;
    pts.reserve(shape.size());
    for (const Vertex& v : shape) {
        Vertex near{centre + (v.pos - centre) * scale, v.color, {}};
        near.color.a *= 0.55f;
        pts.push_back(near);
    }
    std::sort(pts.begin(), pts.end(), [](const Vertex& a, const Vertex& b) {
        return a.pos.x != b.pos.x ? a.pos.x < b.pos.x : a.pos.y < b.pos.y;
    });
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vertex> hull(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {  // lower chain
        while (k >= 2 && cross(hull[k - 2].pos, hull[k - 1].pos, pts[i].pos) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {  // upper chain
        while (k >= t && cross(hull[k - 2].pos, hull[k - 1].pos, pts[i - 1].pos) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    if (k < 3) return;
    // hull[0 .. k-1] runs counter-clockwise in y-up terms and closes on itself.
    for (size_t i = 0; i + 1 < k; ++i) {
        const Vertex& a = hull[i];
        const Vertex& b = hull[i + 1];
        Vec2 e = b.pos - a.pos;
        if (e.y * offset.x - e.x * offset.y <= 0) continue;  // faces away from the sweep
        Vertex fa = a, fb = b;
        fa.pos = a.pos + offset;
        fb.pos = b.pos + offset;
        fa.color.a = fb.color.a = 0;
        int base = int(out.vertices.size());
        out.vertices.insert(out.vertices.end(), {a, b, fb, fa});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// The light falling on screen points: the global lights everywhere, each point light within its
// ellipse, its brightness stepping linearly between five rings from the centre to the rim; the sum
// is capped at full white, as lit colours can only be darkened.
struct LightField {
    struct Point {
        Vec2 centre;
        float rx, ry;
        Color ring[5];  // emitted at 0, 1/4, 2/4, 3/4 and 4/4 of the radius
    };
    Color ambient;
    std::vector<Point> points;
    // Grid lines across every point light (sorted, screen pixels), at most `cell` apart, with each
    // light's centre on them.
    std::vector<float> xs, ys;
    float cell = 24;

    Color At(Vec2 p) const {
        float r = ambient.r, g = ambient.g, b = ambient.b;
        for (const Point& l : points) {
            float dx = (p.x - l.centre.x) / l.rx, dy = (p.y - l.centre.y) / l.ry;
            float f2 = dx * dx + dy * dy;
            if (f2 >= 1) continue;
            float f = std::sqrt(f2) * 4;
            int i = std::min(3, int(f));
            float t = f - float(i);
            const Color& a = l.ring[i];
            const Color& c = l.ring[i + 1];
            r += a.r + (c.r - a.r) * t;
            g += a.g + (c.g - a.g) * t;
            b += a.b + (c.b - a.b) * t;
        }
        return {std::min(r, 1.0f), std::min(g, 1.0f), std::min(b, 1.0f), 1};
    }
};

// A convex polygon of one colour without a texture, as shape sprites hand it over: a fan about its
// first point.
bool SolidFan(const ScreenBatch& b) {
    size_t n = b.vertices.size();
    if (b.texture || n < 3 || b.indices.size() != (n - 2) * 3) return false;
    for (size_t i = 0; i + 2 < n; ++i)
        if (b.indices[i * 3] != 0 || b.indices[i * 3 + 1] != int(i + 1) || b.indices[i * 3 + 2] != int(i + 2))
            return false;
    for (const Vertex& v : b.vertices)
        if (!(v.color == b.vertices[0].color)) return false;
    return true;
}

// Keeps the part of a convex polygon on one side of an axis-aligned line.
void ClipConvex(std::vector<Vec2>& poly, std::vector<Vec2>& scratch, bool vertical, float at,
                bool keepBelow) {
    scratch.clear();
    auto side = [&](Vec2 p) {
        float d = (vertical ? p.x : p.y) - at;
        return keepBelow ? -d : d;
    };
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        float da = side(a), db = side(b);
        if (da >= 0) scratch.push_back(a);
        if ((da >= 0) != (db >= 0)) scratch.push_back(a + (b - a) * (da / (da - db)));
    }
    poly.swap(scratch);
}

// Cuts a large solid convex polygon along the light field's grid lines (within `clip`), so that
// the light can change across it; where no point light reaches, the light is even and cells stay
// whole. Neighbouring cells share their corners exactly. The cells go to `drawRow` one row at a
// time, so a shape across the screen is never held whole as cells. Returns false, handing nothing
// over, when the polygon stays as it is.
template <class DrawRow>
bool CutIntoCells(const ScreenBatch& b, const LightField& light, const SDL_Rect& clip, DrawRow&& drawRow) {
    if (light.xs.empty()) return false;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vertex& v : b.vertices) {
        minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
        minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
    }
    minX = std::max(minX, float(clip.x)), minY = std::max(minY, float(clip.y));
    maxX = std::min(maxX, float(clip.x + clip.w)), maxY = std::min(maxY, float(clip.y + clip.h));
    if (maxX <= minX || maxY <= minY) return false;
    auto between = [](const std::vector<float>& lines, float lo, float hi) {
        std::vector<float> out{lo};
        for (auto it = std::upper_bound(lines.begin(), lines.end(), lo); it != lines.end() && *it < hi; ++it)
            out.push_back(*it);
        out.push_back(hi);
        return out;
    };
    std::vector<float> xs = between(light.xs, minX, maxX), ys = between(light.ys, minY, maxY);
    if (xs.size() <= 2 && ys.size() <= 2) return false;
    // Cutting moves slanted edges by rounding, a pixel here and there: narrow slanted shapes (spears,
    // blades) keep theirs, as the light barely changes across them; upright rectangles cut exactly.
    float area = 0;
    bool upright = true;
    for (size_t i = 0, n = b.vertices.size(); i < n; ++i) {
        Vec2 p = b.vertices[i].pos, q = b.vertices[(i + 1) % n].pos;
        area += p.x * q.y - q.x * p.y;
        upright = upright && (std::fabs(p.x - q.x) < 1e-3f || std::fabs(p.y - q.y) < 1e-3f);
    }
    if (!upright && std::fabs(area) * 0.5f <= 4 * light.cell * light.cell) return false;
    Color c = b.vertices[0].color;
    std::vector<Vec2> shape;
    for (const Vertex& v : b.vertices) shape.push_back(v.pos);
    ScreenBatch cells;
    std::vector<Vertex>& out = cells.vertices;
    std::vector<int>& idx = cells.indices;
    std::vector<Vec2> row, poly, scratch;
    for (size_t gy = 0; gy + 1 < ys.size(); ++gy) {
        row = shape;
        ClipConvex(row, scratch, false, ys[gy], false);
        ClipConvex(row, scratch, false, ys[gy + 1], true);
        if (row.size() < 3) continue;
        for (size_t gx = 0; gx + 1 < xs.size(); ++gx) {
            poly = row;
            ClipConvex(poly, scratch, true, xs[gx], false);
            ClipConvex(poly, scratch, true, xs[gx + 1], true);
            if (poly.size() < 3) continue;
            int base = int(out.size());
            for (Vec2 p : poly) out.push_back({p, c, {}});
            for (int i = 1; i + 1 < int(poly.size()); ++i)
                idx.insert(idx.end(), {base, base + i, base + i + 1});
        }
        if (idx.empty()) continue;
        drawRow(cells);
        out.clear();
        idx.clear();
    }
    return true;
}

void LightBatch(ScreenBatch& b, const LightField& light) {
    for (Vertex& v : b.vertices) {
        Color l = light.At(v.pos);
        v.color = {v.color.r * l.r, v.color.g * l.g, v.color.b * l.b, v.color.a};
    }
}

// An opaque flat rectangle, upright on screen, that spans the viewport's width and reaches its
// bottom edge (a ground, a backdrop's bank): whatever was drawn before it below its top is hidden.
// Returns that top, or +inf.
float OccluderTop(const ScreenBatch& b, const SDL_Rect& vp) {
    constexpr float kNone = std::numeric_limits<float>::infinity();
    if (b.vertices.size() != 4 || !SolidFan(b) || ChannelByte(b.vertices[0].color.a) != 255) return kNone;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vertex& v : b.vertices) {
        minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
        minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
    }
    for (const Vertex& v : b.vertices)
        if ((v.pos.x != minX && v.pos.x != maxX) || (v.pos.y != minY && v.pos.y != maxY)) return kNone;
    if (minX > float(vp.x) || maxX < float(vp.x + vp.w) || maxY < float(vp.y + vp.h)) return kNone;
    return minY;
}

bool Convex(const std::vector<Vertex>& v) {
    int sign = 0;
    for (size_t i = 0, n = v.size(); i < n; ++i) {
        Vec2 p = v[i].pos, q = v[(i + 1) % n].pos, r = v[(i + 2) % n].pos;
        float c = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
        int s = c > 0 ? 1 : c < 0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) return false;
        if (s != 0) sign = s;
    }
    return true;
}

// Keeps what lies above screen height `line` (what later occluders leave in view), drawing every
// pixel there as before: a cut point on a slanted edge would move the edge by a rounding, so only
// shapes standing on upright edges are cut; other batches lose only their triangles wholly below.
void KeepAbove(ScreenBatch& b, float line, bool wholeOnly) {
    bool above = true, below = true;
    for (const Vertex& v : b.vertices) {
        above = above && v.pos.y <= line;
        below = below && v.pos.y >= line;
    }
    if (above) return;
    if (below) {
        b.vertices.clear();
        b.indices.clear();
        return;
    }
    if (wholeOnly) return;
    // A flat shape whose every corner below the line stands on an upright edge from one above
    // (a rectangle, a band): those corners move up to the line, each triangle keeping its corners
    // in their order and every edge in view its line, so the software rasteriser draws the same.
    if (SolidFan(b) && Convex(b.vertices)) {
        const size_t n = b.vertices.size();
        bool upright = true;
        for (size_t i = 0; i < n && upright; ++i) {
            const Vertex& v = b.vertices[i];
            if (v.pos.y <= line) continue;
            for (size_t j : {(i + n - 1) % n, (i + 1) % n}) {
                const Vertex& w = b.vertices[j];
                upright = upright && (w.pos.y > line || w.pos.x == v.pos.x);
            }
        }
        if (upright) {
            for (Vertex& v : b.vertices) v.pos.y = std::min(v.pos.y, line);
            return;
        }
    }
    size_t kept = 0;
    const size_t n = b.vertices.size();
    for (size_t t = 0; t + 2 < b.indices.size(); t += 3) {
        bool gone = true;
        for (size_t k = t; k < t + 3; ++k) {
            int i = b.indices[k];
            gone = gone && i >= 0 && size_t(i) < n && b.vertices[size_t(i)].pos.y >= line;
        }
        if (gone) continue;
        for (size_t k = t; k < t + 3; ++k) b.indices[kept++] = b.indices[k];
    }
    b.indices.resize(kept);
}

}  // namespace

struct RenderSystem::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // the software backend's picture
    bool ttfInited = false;
    TTF_Font* font = nullptr;
    bool fontTried = false;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textCache;

    // Where each drawable was last drawn and which way it last moved, for the motion blur.
    struct Motion {
        Vec2 last;
        uint64_t frame = 0;
        Vec2 dir;  // unit, screen space; zero until it has moved
    };
    std::unordered_map<uint64_t, Motion> motion;
    uint64_t motionSweep = 0;

    // The screen direction a blur trails in: against the drawable's last motion, or behind the way
    // its node faces while it has not moved yet.
    Vec2 TrailDirection(const Drawable& d, Vec2 mid, uint64_t frame) {
        Motion& mo = motion[d.InstanceId()];
        if (mo.frame != frame) {
            Vec2 delta = mid - mo.last;
            // A first sight, or a jump of over 300 pixels (a teleport, a cut), is no motion.
            if (mo.frame != 0 && delta.SqrLength() > 0.25f && delta.SqrLength() < 1e5f)
                mo.dir = delta.Normalized();
            mo.last = mid;
            mo.frame = frame;
        }
        if (mo.dir.SqrLength() > 0) return mo.dir * -1.0f;
        return {d.GetNode().WorldScale().x < 0 ? 1.0f : -1.0f, 0};
    }
    // Forgets drawables not drawn for a while, so the table holds only the living.
    void SweepMotion(uint64_t frame) {
        if (frame < motionSweep + 600) return;
        motionSweep = frame;
        std::erase_if(motion, [frame](const auto& kv) { return kv.second.frame + 600 < frame; });
    }

    DrawOrder order;

    // Per-frame scratch.
    DrawList list;
    LightField light;
    // One camera's drawables in screen space, in drawing order, and the height below which later
    // opaque shapes hide everything.
    struct Item {
        ScreenBatch ghosts, sb;
        float occluderTop = 0;
        bool lit = false;  // takes the light when drawn; large shapes are cut into cells then
    };
    std::vector<Item> items;

    void Destroy() {
        textCache.clear();
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
    }
};

RenderSystem::RenderSystem(RenderOptions options, Platform* platform)
    : impl_(std::make_unique<Impl>()),
      options_(std::move(options)),
      platform_(platform),
      backend_(RenderBackend::None),
      canvas_(std::make_unique<Canvas>()) {
    options_.lightCell = Clamp(options_.lightCell, 4.0f, 4096.0f);
}

RenderSystem::~RenderSystem() {
    OnShutdown();
}

RenderSystem* RenderSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<RenderSystem>() : nullptr;
}

bool RenderSystem::Init(std::string& error) {
    backend_ = RenderBackend::None;
    if (options_.backend == RenderBackend::None) return true;
    if (!TTF_WasInit()) {
        if (TTF_Init() == 0)
            impl_->ttfInited = true;
        else
            Log::Warning("Renderer: no text in the debug overlay: {}", TTF_GetError());
    }
    if (options_.backend == RenderBackend::Window) {
        SDL_Window* window = platform_ ? platform_->Window() : nullptr;
        if (!window) {
            error = "the window backend needs an open window";
            return false;
        }
        impl_->renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!impl_->renderer) {
            Log::Warning("Renderer: no accelerated renderer ({}); drawing in software", SDL_GetError());
            impl_->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!impl_->renderer) {
            error = SDL_GetError();
            return false;
        }
        SDL_GetRendererOutputSize(impl_->renderer, &width_, &height_);
    } else {
        width_ = std::max(1, options_.width);
        height_ = std::max(1, options_.height);
        impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
        if (!impl_->renderer) {
            error = SDL_GetError();
            impl_->Destroy();
            return false;
        }
    }
    backend_ = options_.backend;
    canvas_->Reset(impl_->renderer);
    canvas_->SetOutputSize(width_, height_);
    if (platform_) {
        eventHandler_ = platform_->AddEventHandler([this](const SDL_Event& ev) {
            // The window's pixels may be lost or stale (uncovered, resized, a lost device).
            if (ev.type == SDL_WINDOWEVENT || ev.type == SDL_RENDER_TARGETS_RESET ||
                ev.type == SDL_RENDER_DEVICE_RESET)
                redrawAll_ = true;
            if (ev.type != SDL_KEYDOWN || ev.key.repeat) return;
            if (ev.key.keysym.sym == SDLK_F3)
                debugOverlay_ = !debugOverlay_;
            else if (ev.key.keysym.sym == SDLK_F4 && debugOverlay_)
                showNodeNames_ = !showNodeNames_;
        });
        if (backend_ == RenderBackend::Software)
            platform_->AddResizeHandler([this](int w, int h) {
                if (backend_ == RenderBackend::Software) Resize(w, h);
            });
    }
    return true;
}

void RenderSystem::Resize(int w, int h) {
    if (backend_ != RenderBackend::Software || w <= 0 || h <= 0 || (w == width_ && h == height_)) return;
    canvas_->Reset(nullptr);
    impl_->Destroy();
    options_.width = w;
    options_.height = h;
    std::string error;
    if (!Init(error)) Log::Error("Renderer: cannot resize to {}x{}: {}", w, h, error);
    pixelsValid_ = false;
}

void RenderSystem::OnShutdown() {
    if (platform_ && eventHandler_) platform_->RemoveEventHandler(eventHandler_);
    eventHandler_ = 0;
    canvas_->Reset(nullptr);
    impl_->Destroy();
    if (impl_->font) TTF_CloseFont(impl_->font);
    impl_->font = nullptr;
    if (impl_->ttfInited) TTF_Quit();
    impl_->ttfInited = false;
    backend_ = RenderBackend::None;
}

std::string RenderSystem::ResolveAsset(const std::string& path) const {
    std::filesystem::path p(path);
    if (!p.has_extension()) p += ".png";
    if (options_.assetRoot.empty()) return p.string();
    // Data names textures below the resource root and never outside it.
    bool escapes = p.is_absolute() || path.find('\\') != std::string::npos;
    for (auto& part : p) escapes = escapes || part == "..";
    if (escapes) {
        if (EngineStateOrStandIn<ReportedTexturePaths>().paths.insert(path).second)
            Log::Error("File path '{}' leaves the resource root", path);
        return std::string();
    }
    std::filesystem::path file = std::filesystem::path(options_.assetRoot) / p;
    if (!ResolvesInside(options_.assetRoot, file)) {
        if (EngineStateOrStandIn<ReportedTexturePaths>().paths.insert(path).second)
            Log::Error("File path '{}' leads outside the resource root", path);
        return std::string();
    }
    return file.string();
}

int RenderSystem::AddOverlayDrawer(int order, std::function<void(Canvas&)> drawer) {
    int id = nextOverlay_++;
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                               [](int ord, const Overlay& x) { return ord < x.order; });
    overlays_.insert(at, Overlay{id, order, std::move(drawer)});
    return id;
}

void RenderSystem::RemoveOverlayDrawer(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::CaptureAt(uint64_t frame, std::string file) {
    captures_.push_back({frame, std::move(file)});
}

void RenderSystem::OnDraw() {
    if (!Drawing()) return;
    double now = ClockMs();
    if (lastDrawClock_ >= 0) frameMs_ = static_cast<float>(now - lastDrawClock_);
    lastDrawClock_ = now;
    uint64_t frame = Engine::Get().time.frameCount;
    bool due = std::any_of(captures_.begin(), captures_.end(),
                           [frame](const Capture& c) { return c.frame == frame; });
    if (!options_.drawEveryFrame && !due) return;
    DrawFrame(!due);
    if (!due) return;
    // In the window the picture is read back before it is shown.
    for (auto it = captures_.begin(); it != captures_.end();) {
        if (it->frame == frame) {
            std::string error;
            if (!WritePng(it->file, &error)) {
                Log::Error("Screenshot of frame {} failed: {}", frame, error);
                captureErrors_.push_back(error);
            }
            it = captures_.erase(it);
        } else {
            ++it;
        }
    }
    if (backend_ == RenderBackend::Window) {
        SDL_RenderPresent(impl_->renderer);
        presented_ = true;
        ++shownFrames_;
        redrawAll_ = false;
    }
}

void RenderSystem::DrawFrame(bool present) {
    if (!Drawing()) return;
    double start = ClockMs();
    SDL_Renderer* r = impl_->renderer;
    SDL_SetRenderTarget(r, nullptr);
    SDL_GetRendererOutputSize(r, &width_, &height_);
    canvas_->SetOutputSize(width_, height_);
    canvas_->BeginRecord();
    canvas_->ClearClips();  // a drawer that forgot to pop its clip must not hide the next frame
    canvas_->Clear(Color{0, 0, 0, 1});

    DrawWorld();
    for (auto& o : std::vector<Overlay>(overlays_))  // a drawer may add or remove drawers
        if (o.fn) {
            o.fn(*canvas_);
            canvas_->Flush();
        }
    if (debugOverlay_) DrawDebugOverlay();
    // The window keeps showing the last frame: one that would draw the same is neither drawn nor
    // shown again (the menu's backdrop before its panel arrives, an idle screen).
    bool sent = canvas_->EndRecord(present && backend_ == RenderBackend::Window && !redrawAll_);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderFlush(r);
    pixelsValid_ = false;
    drawnOnce_ = true;
    if (Engine* e = Engine::Current()) lastDrawnFrame_ = e->time.frameCount;
    drawMs_ = static_cast<float>(ClockMs() - start);
    presented_ = present && backend_ == RenderBackend::Window;
    if (presented_ && sent) {
        SDL_RenderPresent(r);
        ++shownFrames_;
        redrawAll_ = false;
    }
}

void RenderSystem::DrawWorld() {
    Engine* engine = Engine::Current();
    drawnCount_ = 0;
    if (!engine) return;
    Impl& m = *impl_;

    m.order.Update(*engine);
    const std::vector<Camera*>& cameras = m.order.Cameras();
    if (cameras.empty()) return;
    // Counted from 1, so that a drawable never seen has frame 0.
    const uint64_t frame = engine->time.frameCount + 1;
    m.SweepMotion(frame);

    const std::vector<Drawable*>& drawables = m.order.Drawables();
    const std::vector<Light2D*>& lights = m.order.Lights();

    m.list.loadTexture = [this](const std::string& path) -> const Texture* {
        return canvas_->LoadTexture(ResolveAsset(path)).get();
    };
    m.list.gradientTexture = [this](const Gradient& g, GradientMode mode, int w, int h) -> const Texture* {
        return canvas_->GradientTexture(g, mode, w, h).get();
    };

    for (Camera* cam : cameras) {
        Rect pr = cam->PixelRect(width_, height_);
        SDL_Rect vp = SnapRect(pr);
        if (vp.w <= 0 || vp.h <= 0) continue;
        Rect vpf{float(vp.x), float(vp.y), float(vp.w), float(vp.h)};
        canvas_->PushClip(vpf);
        const Color& bg = cam->backgroundColor;
        // A clear of the whole screen costs the GL driver next to nothing; a filled rectangle is
        // shaded pixel by pixel even where the backdrop covers it.
        if (vp.x == 0 && vp.y == 0 && vp.w == width_ && vp.h == height_)
            canvas_->Clear(Color{bg.r, bg.g, bg.b, 1});
        else
            canvas_->FillPixels(vp.x, vp.y, vp.w, vp.h, Color{bg.r, bg.g, bg.b, 1});

        float ppu = cam->PixelsPerUnit(width_, height_);
        Vec3 cpos = cam->GetNode().WorldPosition();
        float ox = pr.x + pr.w * 0.5f - cpos.x * ppu, oy = pr.y + pr.h * 0.5f + cpos.y * ppu;
        auto toScreen = [&](Vec2 w) { return Vec2{ox + w.x * ppu, oy - w.y * ppu}; };
        m.list.pixelsPerUnit = ppu;

        bool lighting = !lights.empty();
        if (lighting) GatherLights(lights, {ox, oy}, ppu);

        m.items.clear();
        for (Drawable* d : drawables) {
            m.list.Clear();
            d->Submit(m.list);
            if (m.list.indices.empty()) continue;
            ScreenBatch sb;
            sb.texture = m.list.texture;
            sb.indices = m.list.indices;
            sb.vertices.reserve(m.list.vertices.size());
            float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
            for (auto& v : m.list.vertices) {
                Vec2 s = toScreen(v.pos);
                minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
                minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
                sb.vertices.push_back({s, v.color, v.uv});
            }
            // Motion blur: faded copies trailing behind the drawable along its motion on screen,
            // up to amount × viewport width away; the scale boost draws them larger about the node.
            ScreenBatch ghosts;
            float blur = d->GetFloat("_BlurAmount") + d->GetFloat("_Blur");
            float boost = d->GetFloat("_ScaleBoost");
            Vec2 mid{(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};
            Vec2 trail = m.TrailDirection(*d, mid, frame);
            if (blur > 0 || boost > 0) {
                Vec2 centre = toScreen(d->GetNode().WorldPosition().xy());
                float scale = 1 + std::max(0.0f, boost);
                float spread = std::max(0.0f, blur) * pr.w;
                ghosts.texture = sb.texture;
                auto grow = [&](Vertex& v) {
                    minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
                    minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
                };
                if (spread > 0 && !sb.texture) {
                    // Shapes are convex: the blur is the hull of the shape and its copy moved back
                    // along the motion, fading to nothing at the far end. One fan per drawable.
                    SweptHull(sb.vertices, centre, scale, trail * spread, ghosts);
                    for (auto& v : ghosts.vertices) grow(v);
                } else {
                    const int copies = spread > 0 ? 4 : 1;
                    for (int i = copies; i >= 1; --i) {
                        Vec2 off = trail * (spread * float(i) / copies);
                        // Nearer copies are stronger, as the sprite spent longer there.
                        float fade = 0.5f * (1.0f - float(i - 1) / (copies + 1));
                        int base = int(ghosts.vertices.size());
                        for (auto& v : sb.vertices) {
                            Vertex g{centre + (v.pos - centre) * scale + off, v.color, v.uv};
                            g.color.a *= fade;
                            grow(g);
                            ghosts.vertices.push_back(g);
                        }
                        for (int k : sb.indices) ghosts.indices.push_back(base + k);
                    }
                }
            }
            if (maxX < vp.x || maxY < vp.y || minX > vp.x + vp.w || minY > vp.y + vp.h) continue;
            ++drawnCount_;
            float top = ghosts.indices.empty() ? OccluderTop(sb, vp) : std::numeric_limits<float>::infinity();
            m.items.push_back({std::move(ghosts), std::move(sb), top, lighting && d->Lit()});
        }
        // Hidden fill costs as much as what is seen: what later opaque shapes cover is not drawn.
        // The cut is a pixel below the occluder's edge, where it surely covers. Lit shapes take the
        // light at their corners, so they are only left out when wholly hidden.
        float hidden = std::numeric_limits<float>::infinity();
        for (auto it = m.items.rbegin(); it != m.items.rend(); ++it) {
            if (hidden < float(vp.y + vp.h)) {
                KeepAbove(it->ghosts, hidden, it->lit);
                KeepAbove(it->sb, hidden, it->lit);
            }
            hidden = std::min(hidden, it->occluderTop + 1);
        }
        auto draw = [this](const ScreenBatch& b) {
            if (!b.indices.empty())
                canvas_->DrawTriangles(b.vertices.data(), int(b.vertices.size()), b.indices.data(),
                                       int(b.indices.size()), b.texture);
        };
        auto drawLit = [&](ScreenBatch& b) {
            LightBatch(b, m.light);
            draw(b);
        };
        for (Impl::Item& item : m.items) {
            ScreenBatch &ghosts = item.ghosts, &sb = item.sb;
            if (item.lit) LightBatch(ghosts, m.light);
            draw(ghosts);
            if (item.lit && SolidFan(sb) && CutIntoCells(sb, m.light, vp, drawLit)) continue;
            if (item.lit) LightBatch(sb, m.light);
            draw(sb);
        }
        m.items.clear();
        canvas_->Flush();

        if (debugOverlay_) {
            DebugCanvas dc(*canvas_, *cam, width_, height_);
            dc.drawText = [this](Vec2 at, std::string_view text, Color c) { DrawText(at, text, c); };
            DebugDraw::DrawAll(dc);
            canvas_->Flush();
        }
        canvas_->PopClip();
    }
}

// The lights of one camera in screen terms: ambient from the global lights, the point lights'
// ellipses and ring brightnesses.
void RenderSystem::GatherLights(const std::vector<Light2D*>& lights, Vec2 origin, float ppu) {
    LightField& f = impl_->light;
    auto toScreen = [&](Vec2 w) { return Vec2{origin.x + w.x * ppu, origin.y - w.y * ppu}; };
    f.ambient = {0, 0, 0, 1};
    f.points.clear();
    f.xs.clear();
    f.ys.clear();
    f.cell = options_.lightCell;
    for (Light2D* l : lights)
        if (l->type == LightType::Global) {
            Color e = l->Emitted();
            f.ambient = {f.ambient.r + e.r, f.ambient.g + e.g, f.ambient.b + e.b, 1};
        }
    f.ambient = {Clamp01(f.ambient.r), Clamp01(f.ambient.g), Clamp01(f.ambient.b), 1};
    for (Light2D* l : lights) {
        if (l->type != LightType::Point || l->radius <= 0) continue;
        Color e = l->Emitted();
        if (e.r <= 0 && e.g <= 0 && e.b <= 0) continue;
        Vec2 sc = l->GetNode().WorldScale();
        float rx = l->radius * std::fabs(sc.x) * ppu, ry = l->radius * std::fabs(sc.y) * ppu;
        if (rx < 1 || ry < 1) continue;  // smaller than a pixel
        float inner = Clamp01(l->innerRadius / l->radius);
        LightField::Point p{toScreen(l->GetNode().WorldPosition().xy()), rx, ry, {}};
        for (int ring = 0; ring <= 4; ++ring) {
            float at = ring / 4.0f;
            float k = at <= inner ? 1.0f : 1.0f - (at - inner) / std::max(1e-4f, 1.0f - inner);
            k = std::pow(Clamp01(k), std::max(0.01f, l->falloff));
            p.ring[ring] = {e.r * k, e.g * k, e.b * k, 1};
        }
        f.points.push_back(p);
        // An eighth of the radius apart, so that the rings' steps are followed closely.
        for (auto [lines, centre, radius] :
             {std::tuple{&f.xs, p.centre.x, rx}, std::tuple{&f.ys, p.centre.y, ry}}) {
            int n = std::clamp(SaturatingInt(std::ceil(radius / std::min(f.cell, radius / 8))), 8, 512);
            for (int i = -n; i <= n; ++i) lines->push_back(centre + radius * float(i) / float(n));
        }
    }
    for (auto* lines : {&f.xs, &f.ys}) {
        std::sort(lines->begin(), lines->end());
        lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
    }
}

void RenderSystem::DrawText(Vec2 at, std::string_view text, Color c) {
    Impl& m = *impl_;
    if (text.empty()) return;
    if (!m.fontTried) {
        m.fontTried = true;
        std::string path = options_.assetRoot.empty() ? "Fonts/wqy-microhei.ttc"
                                                      : options_.assetRoot + "/Fonts/wqy-microhei.ttc";
        if (TTF_WasInit()) m.font = TTF_OpenFont(path.c_str(), 14);
        if (!m.font) Log::Warning("Debug overlay: no font at '{}'; texts are left out", path);
    }
    if (!m.font) return;
    std::string key(text);
    auto it = m.textCache.find(key);
    if (it == m.textCache.end()) {
        if (m.textCache.size() > 512) m.textCache.clear();  // texts change every frame (timings)
        SDL_Surface* s = TTF_RenderUTF8_Blended(m.font, key.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return;
        it = m.textCache.emplace(key, canvas_->CreateTexture(s)).first;
        SDL_FreeSurface(s);
    }
    if (!it->second) return;
    const Texture& t = *it->second;
    Rect dst{std::round(at.x), std::round(at.y), float(t.Width()), float(t.Height())};
    canvas_->DrawTexture(t, nullptr, {dst.x + 1, dst.y + 1, dst.w, dst.h}, Color{0, 0, 0, c.a * 0.8f});
    canvas_->DrawTexture(t, nullptr, dst, c);
}

void RenderSystem::DrawDebugOverlay() {
    Engine* e = Engine::Current();
    if (showNodeNames_ && e) {
        if (Camera* cam = Camera::Main()) {
            Color nameColor{1, 1, 0.6f, 0.9f};
            auto visit = [&](Scene* s) {
                if (!s) return;
                for (auto& root : s->Roots())
                    root->Visit([&](Node& n) {
                        if (!n.ActiveInHierarchy()) return;
                        Vec2 p = cam->WorldToScreen(n.WorldPosition(), width_, height_);
                        if (p.x < 0 || p.y < 0 || p.x > width_ || p.y > height_) return;
                        canvas_->FillRect({p.x - 2, p.y - 2, 4, 4}, nameColor);
                        DrawText(p + Vec2{4, 2}, n.Name(), nameColor);
                    });
            };
            for (auto& s : e->Scenes().Loaded()) visit(s.get());
            visit(e->Scenes().Persistent());
        }
    }
    std::string line =
        fmt::format("frame {:.2f} ms   draw {:.2f} ms   drawn {}", frameMs_, drawMs_, drawnCount_);
    canvas_->FillRect({4, 4, 360, 22}, Color{0, 0, 0, 0.55f});
    DrawText({10, 7}, line, Color{0.6f, 1, 0.6f, 1});
    canvas_->Flush();
}

const std::vector<uint8_t>& RenderSystem::ReadPixels() {
    if (!Drawing()) {
        pixels_.clear();
        return pixels_;
    }
    // The window's back buffer is gone once presented: draw the same state again to read it.
    if (!drawnOnce_ || presented_) DrawFrame(false);
    if (pixelsValid_) return pixels_;
    pixels_.assign(size_t(width_) * height_ * 4, 0);
    SDL_SetRenderTarget(impl_->renderer, nullptr);
    if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels_.data(), width_ * 4) !=
        0)
        Log::Error("Renderer: cannot read the frame back: {}", SDL_GetError());
    pixelsValid_ = true;
    return pixels_;
}

Color32 RenderSystem::PixelAt(int x, int y) {
    const auto& p = ReadPixels();
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || p.empty()) return {};
    const uint8_t* q = &p[(size_t(y) * width_ + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}

bool RenderSystem::WritePng(const std::string& file, std::string* error) {
    const auto& p = ReadPixels();
    if (p.empty()) {
        if (error) *error = "nothing is drawn (no renderer)";
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.data()), width_, height_, 32,
                                                        width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = file + ": " + SDL_GetError();
        return false;
    }
    // Encoded in memory first, so the file is written whole or not at all. A PNG of raw rows
    // (deflate's stored blocks) is at most slightly larger than the pixels.
    std::vector<uint8_t> png(p.size() + size_t(height_) + p.size() / 64 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    int rc = rw ? IMG_SavePNG_RW(s, rw, 0) : -1;
    Sint64 size = rw ? SDL_RWtell(rw) : -1;
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (rc != 0 || size <= 0) {
        if (error) *error = file + ": cannot be encoded as PNG (" + IMG_GetError() + ")";
        return false;
    }
    std::string why;
    if (!WriteWholeFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), size_t(size)),
                        why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

bool RenderSystem::SaveScreenshot(const std::string& file, std::string* error) {
    if (!Drawing()) {
        if (error) *error = "nothing is drawn (no renderer)";
        return false;
    }
    Engine* e = Engine::Current();
    // Frames that were not drawn (headless runs draw only what they capture) are drawn now.
    if (!drawnOnce_ || (e && lastDrawnFrame_ != e->time.frameCount)) DrawFrame(false);
    return WritePng(file, error);
}

}  // namespace engine
