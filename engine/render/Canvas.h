#pragma once
// Screen-space 2D drawing over the active renderer: the world pass, the debug overlay and the UI
// canvas all draw through this. Coordinates are pixels, origin at the top left, y down.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Gradient.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    // The axis-aligned bounds of a few points (n > 0).
    static Rect Bounds(const Vec2* points, size_t n) {
        float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
        for (size_t i = 1; i < n; ++i) {
            x0 = std::min(x0, points[i].x);
            x1 = std::max(x1, points[i].x);
            y0 = std::min(y0, points[i].y);
            y1 = std::max(y1, points[i].y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// An 8-bit colour as read back from a frame.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

struct Vertex {
    Vec2 pos;
    Color color;
    Vec2 uv;
};

enum class BlendMode { Blend, Add, Multiply, None };

// A texture owned by the renderer that made it (PNG files, text, render targets). Shared: a
// recorded frame keeps the textures it draws until it has been drawn and compared.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    // `opaque`: every texel's alpha is full, so drawing it untinted hides what lies below.
    Texture(SDL_Texture* texture, int width, int height, bool opaque = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int Width() const { return width_; }
    int Height() const { return height_; }
    SDL_Texture* Native() const { return texture_; }
    bool Opaque() const { return opaque_; }
    // Whoever changes the pixels of a texture in place (a render target drawn into, an update)
    // calls Changed(), so that a frame drawing it is not taken for the last one.
    void Changed() { ++version_; }
    uint64_t Version() const { return version_; }

private:
    SDL_Texture* texture_;
    int width_, height_;
    bool opaque_;
    uint64_t version_ = 0;
};

// One tile of a vertical gradient `texels` wide, drawn from a texture at most kGradientTile wide:
// it covers [from, to] of the width (0..1) and the texture from 0 to `uvTo` across.
struct GradientTile {
    float from, to, uvTo;
};
std::vector<GradientTile> GradientTiles(int texels);

class Canvas {
public:
    explicit Canvas(SDL_Renderer* renderer = nullptr);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Valid() const { return renderer_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Triangles with per-vertex colours and, with a texture, texture coordinates in 0..1.
    // Consecutive calls with the same texture and blend mode are batched into one draw. Blended
    // triangles that cover what is below entirely (full alpha everywhere, no texture or an opaque
    // one) are drawn without blending: the same pixels, without reading the target.
    void DrawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       const Texture* texture = nullptr, BlendMode blend = BlendMode::Blend);
    void FillRect(const Rect& r, Color c);
    void DrawRect(const Rect& r, Color c, float thickness = 1);
    void FillRoundedRect(const Rect& r, float radius, Color c);
    void FillCircle(Vec2 centre, float radius, Color c);
    void DrawCircle(Vec2 centre, float radius, Color c, float thickness = 1);
    void FillConvexPolygon(const std::vector<Vec2>& points, Color c);
    void DrawLine(Vec2 a, Vec2 b, Color c, float width = 1);
    void DrawPolyline(const std::vector<Vec2>& points, Color c, float width = 1, bool closed = false);
    // `source` in texture pixels (null: the whole texture); `flipX` mirrors it.
    void DrawTexture(const Texture& texture, const Rect* source, const Rect& dest,
                     Color tint = Color::White(), float angleDeg = 0, bool flipX = false, bool flipY = false);
    // A texture made elsewhere on this renderer (text from SDL2_ttf, for instance).
    void DrawNativeTexture(SDL_Texture* texture, const Rect* source, const Rect& dest,
                           Color tint = Color::White());

    // Textures on this canvas's renderer. PNG loads are cached by path; null (with an error logged
    // once per path) when the file is missing or unreadable.
    std::shared_ptr<Texture> LoadTexture(const std::string& file);
    std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface);  // the surface stays the caller's
    // A gradient of `w` × `h` pixels, drawn 1:1 on screen; dithered, so that slow gradients show no
    // steps. Cached until the gradient or the size changes. A vertical gradient's dither repeats
    // every 8 pixels across, so its texture is at most kGradientTile wide (a multiple of 8) and is
    // drawn as a row of tiles side by side (GradientTiles): a fraction of the pixels to make and
    // upload, and few triangles. Tiles stacked in rows would meet along edges that the software
    // renderer draws twice.
    std::shared_ptr<Texture> GradientTexture(const Gradient& gradient, GradientMode mode, int w, int h);
    static constexpr int kGradientTile = 256;
    // Vertices a batch gathers before it is handed to the renderer (one call may bring more).
    static constexpr size_t kBatchVertices = 4096;

    // The whole target in one colour, whatever the clip.
    void Clear(Color c);
    // Pixels x..x+w, y..y+h replaced by `c`, without blending.
    void FillPixels(int x, int y, int w, int h, Color c);

    // Clip rectangles nest: each push intersects with the one below.
    void PushClip(const Rect& r);
    void PopClip();
    void ClearClips();

    // Ends the batch: it goes to the renderer, or to the frame's record while the render system
    // records one.
    void Flush();
    // Everything drawn so far goes to the renderer now: whoever talks to SDL directly calls this
    // first. A frame submitted early is drawn and shown even when it repeats the last one.
    void Submit();
    SDL_Renderer* Native() const { return renderer_; }

    // Told at every Reset, before the renderer changes, so that whoever keeps textures of the old
    // renderer can free them while it still exists.
    int AddResetListener(std::function<void()> listener);
    void RemoveResetListener(int id);

    // Engine use: a new output size; the clip again after switching render targets.
    void SetOutputSize(int w, int h);
    void ApplyClip();

private:
    friend class RenderSystem;
    void Reset(SDL_Renderer* renderer);  // a new renderer: only the render system changes it
    // A frame's drawing is recorded, then sent to the renderer only when it differs from the last
    // frame sent (or `mayRepeat` is false): a picture that has not changed is not drawn again.
    // True when the frame went to the renderer.
    void BeginRecord();
    bool EndRecord(bool mayRepeat);
    struct Command;
    struct Record;
    // The texture kept alive by the record; null (and the frame submitted) when it is not shared.
    std::shared_ptr<const Texture> Keep(const Texture* texture);
    void Send(const Command& c, const Record& r);
    // The software renderer misreads textured triangles too large for their texture: when one of
    // the batch's triangles from `firstIndex` on (corners `v`, placed from `base`) is, they are all
    // replaced by pieces it draws right.
    void CutLargeTriangles(const Vertex* v, int base, size_t firstIndex, const Texture& texture);
    // Into the frame's record while one is recorded, else to the renderer now.
    void Issue(Command&& c);

    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
    bool softwareRaster_ = false;  // SDL's own rasteriser draws the triangles
    bool warnedLostTriangles_ = false;
    std::vector<Rect> clips_;
    struct Batch;
    std::unique_ptr<Batch> batch_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> cache_;
    std::unordered_set<std::string> failed_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> gradients_;
    std::vector<std::pair<int, std::function<void()>>> resetListeners_;
    int nextResetListener_ = 1;
    std::unique_ptr<Record> recording_;  // the frame being recorded, null when drawing directly
    std::unique_ptr<Record> last_;       // the last frame sent whole, null when there is none
    std::unique_ptr<Record> spare_;      // an emptied record, its room kept for the next frame
};

}  // namespace engine
