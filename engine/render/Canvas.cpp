#include "engine/render/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
        case BlendMode::Blend:
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MOD;
        case BlendMode::None:
            return SDL_BLENDMODE_NONE;
    }
    // Reached by a value outside the enum.
    return SDL_BLENDMODE_BLEND;
}

// A batch's blending: on its texture, untinted, or on the renderer for untextured triangles.
void SetBlend(SDL_Renderer* renderer, SDL_Texture* tex, BlendMode blend) {
    if (tex) {
        SDL_SetTextureBlendMode(tex, ToSdl(blend));
        // The mods stay on a texture between draws, so a tint left by DrawTexture would colour
        // these triangles too. Their own tint is in the vertices.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, ToSdl(blend));
    }
}

SDL_Color ToSdl(const Color& c) {
    return {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
}

// Whether every pixel of a surface has full alpha (a colour key makes some transparent).
bool FullyOpaque(SDL_Surface* s) {
    if (SDL_HasColorKey(s)) return false;
    const SDL_PixelFormat* f = s->format;
    if (f->Amask == 0) return f->palette == nullptr;  // palettes may carry alpha: assume they do
    // The scan below reads 32-bit pixels. Other formats with alpha count as not opaque, which
    // costs some blending but draws correctly.
    if (f->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond the width.
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                // The break ends this row, and the outer loop's condition ends the scan.
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

int CircleSegments(float radius) {
    // Larger circles get more sides: radius 50 gives 30, radius 10 is raised to 12 and radius 200
    // is held at 64.
    return std::clamp(SaturatingInt(radius * 0.6), 12, 64);
}

// SDL's software rasteriser finds a textured pixel's texel row in 32-bit fixed point, from twice
// the triangle's area in pixels times the texel coordinates: past about 2^29 the sum wraps, and
// the row read is a wrong one or lies outside the texture (a crash). Triangles past half of that
// are cut into pieces.
constexpr double kSoftwareTexelLimit = double(1 << 28);
// Pieces across a triangle's edge at most; what would need more (absurd texture coordinates) is
// left out.
constexpr int kMaxCuts = 64;

double TexelLoad(const Vertex& a, const Vertex& b, const Vertex& c, double texW, double texH) {
    const double cross = std::fabs(double(b.pos.x - a.pos.x) * double(c.pos.y - a.pos.y) -
                                   double(b.pos.y - a.pos.y) * double(c.pos.x - a.pos.x));
    double texel = 0;
    for (const Vertex* v : {&a, &b, &c})
        texel = std::max({texel, std::fabs(double(v->uv.x)) * texW, std::fabs(double(v->uv.y)) * texH});
    return cross * texel;
}

Vertex LerpVertex(const Vertex& a, const Vertex& b, float t) {
    return {a.pos + (b.pos - a.pos) * t, Color::Lerp(a.color, b.color, t), a.uv + (b.uv - a.uv) * t};
}

// Points on an edge are always worked out from the same end, so that two triangles sharing the
// edge get the very same points: a point a hair off the other's edge leaves pixels undrawn.
bool Before(const Vertex& a, const Vertex& b) {
    if (a.pos.x != b.pos.x) return a.pos.x < b.pos.x;
    if (a.pos.y != b.pos.y) return a.pos.y < b.pos.y;
    if (a.uv.x != b.uv.x) return a.uv.x < b.uv.x;
    return a.uv.y < b.uv.y;
}

Vertex EdgePoint(const Vertex& a, const Vertex& b, int k, int n) {
    return Before(a, b) ? LerpVertex(a, b, float(k) / float(n)) : LerpVertex(b, a, float(n - k) / float(n));
}

// The part of a triangle inside the rectangle 0..w × 0..h, as a convex polygon (empty when none).
std::vector<Vertex> ClipToOutput(const Vertex& a, const Vertex& b, const Vertex& c, float w, float h) {
    std::vector<Vertex> poly{a, b, c}, next;
    // Keeps the side of the line `axis` = `at` given by `keepBelow`.
    auto clip = [&](bool xAxis, float at, bool keepBelow) {
        auto coord = [xAxis](const Vertex& v) { return xAxis ? v.pos.x : v.pos.y; };
        auto inside = [&](const Vertex& v) { return keepBelow ? coord(v) <= at : coord(v) >= at; };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vertex& p = poly[i];
            const Vertex& q = poly[(i + 1) % poly.size()];
            if (inside(p)) next.push_back(p);
            if (inside(p) == inside(q)) continue;
            const Vertex& lo = Before(p, q) ? p : q;
            const Vertex& hi = Before(p, q) ? q : p;
            Vertex cut = LerpVertex(lo, hi, (at - coord(lo)) / (coord(hi) - coord(lo)));
            (xAxis ? cut.pos.x : cut.pos.y) = at;
            next.push_back(cut);
        }
        poly.swap(next);
    };
    clip(true, 0, false);
    clip(true, w, true);
    clip(false, 0, false);
    clip(false, h, true);
    return poly;
}

// A triangle cut into n × n like triangles, on a lattice whose points on each edge are EdgePoint's.
void Subdivide(const Vertex& a, const Vertex& b, const Vertex& c, int n, std::vector<Vertex>& out) {
    std::vector<Vertex> lattice;  // row j (along a-c) holds n - j + 1 points (along a-b)
    std::vector<size_t> row(size_t(n) + 2);
    for (int j = 0; j <= n; ++j) {
        row[size_t(j)] = lattice.size();
        for (int i = 0; i + j <= n; ++i) {
            if (j == 0)
                lattice.push_back(EdgePoint(a, b, i, n));
            else if (i == 0)
                lattice.push_back(EdgePoint(a, c, j, n));
            else if (i + j == n)
                lattice.push_back(EdgePoint(b, c, j, n));
            else
                lattice.push_back(LerpVertex(EdgePoint(a, b, i + j, n), EdgePoint(a, c, i + j, n),
                                             float(j) / float(i + j)));
        }
    }
    auto at = [&](int i, int j) -> const Vertex& { return lattice[row[size_t(j)] + size_t(i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i + j < n; ++i) {
            out.insert(out.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
            if (i + j + 1 < n) out.insert(out.end(), {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
}
}  // namespace

// Takes ownership of the SDL texture, which the destructor destroys. The opaque flag lets
// DrawTriangles do without blending.
Texture::Texture(SDL_Texture* texture, int width, int height, bool opaque)
    : texture_(texture), width_(width), height_(height), opaque_(opaque) {}

Texture::~Texture() {
    if (texture_) SDL_DestroyTexture(texture_);
}

// Triangles waiting to be drawn in one call, so they share a texture and a blend mode. The texture
// is a plain pointer and must stay alive until the batch is flushed.
struct Canvas::Batch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Blend;
};

// One drawing call of a recorded frame, with what it drew: two frames whose commands and vertices
// are equal draw the same pixels.
struct Canvas::Command {
    enum class Kind : uint8_t { Triangles, Copy, Clip, Fill, Clear };
    Kind kind = Kind::Triangles;
    BlendMode blend = BlendMode::Blend;
    // Shared ownership keeps the texture alive while the record waits or serves as the last frame.
    // It also stops a new texture from taking the same address and passing for the old one.
    std::shared_ptr<const Texture> texture;
    uint64_t version = 0;                                                     // the texture's, when recorded
    size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // in the record
    SDL_Color color{255, 255, 255, 255};
    bool hasRect = false;  // a clip's rectangle (else none), a copy's source (else the whole)
    SDL_Rect rect{0, 0, 0, 0};
    SDL_FRect dest{0, 0, 0, 0};
    double angle = 0;
    int flip = 0;

    // Every field takes part. A new field has to be added here, or a frame that differs in it
    // alone would count as a repeat and not be drawn.
    bool operator==(const Command& o) const {
        return kind == o.kind && blend == o.blend && texture == o.texture && version == o.version &&
               firstVertex == o.firstVertex && vertexCount == o.vertexCount && firstIndex == o.firstIndex &&
               indexCount == o.indexCount && color.r == o.color.r && color.g == o.color.g &&
               color.b == o.color.b && color.a == o.color.a && hasRect == o.hasRect && rect.x == o.rect.x &&
               rect.y == o.rect.y && rect.w == o.rect.w && rect.h == o.rect.h && dest.x == o.dest.x &&
               dest.y == o.dest.y && dest.w == o.dest.w && dest.h == o.dest.h && angle == o.angle &&
               flip == o.flip;
    }
};

// A frame held back: the commands in drawing order, with the vertices and indices of all triangle
// commands pooled in two arrays. Indices count from their command's firstVertex, not from the
// start of the pool.
struct Canvas::Record {
    int width = 0, height = 0;
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // Sizes are compared before memcmp so that it stays inside both arrays. Comparing bytes is
    // stricter than comparing floats: 0 and -0 differ, which merely costs a redraw.
    bool operator==(const Record& o) const {
        return width == o.width && height == o.height && commands == o.commands && indices == o.indices &&
               vertices.size() == o.vertices.size() &&
               (vertices.empty() ||
                std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(SDL_Vertex)) == 0);
    }
    // The vectors keep their capacity, so a reused record rarely allocates. Clearing the commands
    // also releases their textures. The size stays until BeginRecord sets it.
    void Clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
    }
};

// The batch has to exist before Reset, which empties it.
Canvas::Canvas(SDL_Renderer* renderer) : batch_(std::make_unique<Batch>()) {
    Reset(renderer);
}

Canvas::~Canvas() = default;

void Canvas::Reset(SDL_Renderer* renderer) {
    // The records' textures go first, while their renderer still exists.
    recording_.reset();
    last_.reset();
    spare_.reset();
    for (auto& listener : std::vector(resetListeners_)) listener.second();
    batch_->vertices.clear();
    batch_->indices.clear();
    cache_.clear();
    gradients_.clear();
    failed_.clear();
    clips_.clear();
    renderer_ = renderer;
    width_ = height_ = 0;
    softwareRaster_ = false;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &width_, &height_);
        SDL_RendererInfo info;
        softwareRaster_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }
}

// The returned id is what RemoveResetListener takes; ids count up and are not reused after a
// removal.
int Canvas::AddResetListener(std::function<void()> listener) {
    resetListeners_.emplace_back(nextResetListener_, std::move(listener));
    return nextResetListener_++;
}

void Canvas::RemoveResetListener(int id) {
    std::erase_if(resetListeners_, [id](const auto& l) { return l.first == id; });
}

// Replaces the size Reset read from the renderer. A record takes its size in BeginRecord, so a
// change made while recording counts from the next one.
void Canvas::SetOutputSize(int w, int h) {
    width_ = w;
    height_ = h;
}

// Ends the open batch: into the record while recording, otherwise straight to SDL. The batch is
// empty afterwards on each path.
void Canvas::Flush() {
    Batch& b = *batch_;
    if (b.indices.empty() || !renderer_) {
        b.vertices.clear();
        b.indices.clear();
        return;
    }
    if (recording_) {
        // Keep may submit the frame, and that sends this batch too through a nested Flush. Hence
        // recording_ is tested again before anything is appended.
        std::shared_ptr<const Texture> kept = b.texture ? Keep(b.texture) : nullptr;
        if (recording_) {
            Record& r = *recording_;
            Command c;
            c.blend = b.blend;
            c.texture = std::move(kept);
            c.version = b.texture ? b.texture->Version() : 0;
            // The offsets are read before the inserts below, while the pool's size is still where
            // this batch will start.
            c.firstVertex = r.vertices.size();
            c.vertexCount = b.vertices.size();
            c.firstIndex = r.indices.size();
            c.indexCount = b.indices.size();
            r.vertices.insert(r.vertices.end(), b.vertices.begin(), b.vertices.end());
            r.indices.insert(r.indices.end(), b.indices.begin(), b.indices.end());
            r.commands.push_back(std::move(c));
            b.vertices.clear();
            b.indices.clear();
        }
        return;  // recorded, or sent with the rest when the frame was submitted
    }
    SDL_Texture* tex = b.texture ? b.texture->Native() : nullptr;
    SetBlend(renderer_, tex, b.blend);
    SDL_RenderGeometry(renderer_, tex, b.vertices.data(), static_cast<int>(b.vertices.size()),
                       b.indices.data(), static_cast<int>(b.indices.size()));
    b.vertices.clear();
    b.indices.clear();
}

// Gives up on recording the current frame: sends what was recorded, then the open batch. Drawing
// goes directly to the renderer until the next BeginRecord.
void Canvas::Submit() {
    if (!recording_) {
        Flush();
        return;
    }
    // Moved out first, so that recording_ is null and the Flush at the end draws instead of
    // recording.
    std::unique_ptr<Record> r = std::move(recording_);
    // This frame is in no record whole, so the next one is drawn whatever it holds.
    last_.reset();
    for (const Command& c : r->commands) Send(c, *r);
    Flush();  // the open batch, after what came before it
}

// Gives shared ownership of a texture for the record. It returns null when no shared_ptr owns the
// texture; the recording is then over, so callers must look at recording_ again.
std::shared_ptr<const Texture> Canvas::Keep(const Texture* texture) {
    std::shared_ptr<const Texture> kept = texture->weak_from_this().lock();
    if (!kept) Submit();  // nothing keeps it until the frame is sent: send it now
    return kept;
}

void Canvas::BeginRecord() {
    if (!renderer_) return;
    Submit();  // whatever came before goes first
    // Reuses the record EndRecord set aside, for the memory it already holds.
    recording_ = spare_ ? std::move(spare_) : std::make_unique<Record>();
    recording_->Clear();
    recording_->width = width_;
    recording_->height = height_;
}

// Returns true when the frame was drawn and false when it equals the last one and nothing was
// sent. Pass mayRepeat as false when the frame must be sent even if nothing changed.
bool Canvas::EndRecord(bool mayRepeat) {
    // The last batch belongs to the frame. Flushing it can still end the recording through Keep,
    // so recording_ is tested after it.
    if (recording_) Flush();
    if (!recording_) return true;  // drawn directly, or submitted on the way
    std::unique_ptr<Record> r = std::move(recording_);
    if (mayRepeat && last_ && *r == *last_) {
        // last_ stays as it is, since it describes the same picture.
        r->Clear();
        spare_ = std::move(r);
        return false;
    }
    for (const Command& c : r->commands) Send(c, *r);
    if (last_) {
        // The older record becomes the spare, and clearing it lets go of textures that this frame
        // may no longer use.
        last_->Clear();
        spare_ = std::move(last_);
    }
    last_ = std::move(r);
    return true;
}

// Carries out one command. Each kind sets the blending, tint or colour it depends on, because SDL
// keeps those from the draw before.
void Canvas::Send(const Command& c, const Record& r) {
    SDL_Texture* tex = c.texture ? c.texture->Native() : nullptr;
    switch (c.kind) {
        case Command::Kind::Triangles:
            SetBlend(renderer_, tex, c.blend);
            SDL_RenderGeometry(renderer_, tex, r.vertices.data() + c.firstVertex,
                               static_cast<int>(c.vertexCount), r.indices.data() + c.firstIndex,
                               static_cast<int>(c.indexCount));
            break;
        case Command::Kind::Copy:
            SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(tex, c.color.a);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_RenderCopyExF(renderer_, tex, c.hasRect ? &c.rect : nullptr, &c.dest, c.angle, nullptr,
                              static_cast<SDL_RendererFlip>(c.flip));
            break;
        case Command::Kind::Clip:
            SDL_RenderSetClipRect(renderer_, c.hasRect ? &c.rect : nullptr);
            break;
        case Command::Kind::Fill:
            // A fill replaces the pixels, alpha included, instead of blending over them.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRect(renderer_, &c.rect);
            break;
        case Command::Kind::Clear:
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderClear(renderer_);
            break;
    }
}

// Callers flush the batch first, so a command can't overtake earlier triangles. An empty record is
// enough for a direct send, since just the Triangles kind reads it and that kind comes from Flush.
void Canvas::Issue(Command&& c) {
    if (recording_)
        recording_->commands.push_back(std::move(c));
    else
        Send(c, Record{});
}

void Canvas::Clear(Color c) {
    Flush();
    if (!renderer_) return;
    Command cmd;
    cmd.kind = Command::Kind::Clear;
    cmd.color = ToSdl(c);
    Issue(std::move(cmd));
}

void Canvas::FillPixels(int x, int y, int w, int h, Color c) {
    Flush();
    if (!renderer_) return;
    Command cmd;
    cmd.kind = Command::Kind::Fill;
    cmd.color = ToSdl(c);
    cmd.rect = {x, y, w, h};
    Issue(std::move(cmd));
}

void Canvas::DrawTriangles(const Vertex* v, int n, const int* idx, int ni, const Texture* texture,
                           BlendMode blend) {
    if (!renderer_ || n <= 0 || ni <= 0) return;
    bool opaque = blend == BlendMode::Blend && (!texture || texture->Opaque());
    for (int i = 0; i < n && opaque; ++i) opaque = ChannelByte(v[i].color.a) == 255;
    if (opaque) blend = BlendMode::None;
    Batch& b = *batch_;
    // A full batch goes out too: the renderer copies what it is given, so batches of light cells
    // grown to a whole screen's worth would sit in memory twice.
    if (!b.indices.empty() &&
        (b.texture != texture || b.blend != blend || b.vertices.size() + size_t(n) > kBatchVertices))
        Flush();
    b.texture = texture;
    b.blend = blend;
    int base = static_cast<int>(b.vertices.size());
    for (int i = 0; i < n; ++i)
        b.vertices.push_back({{v[i].pos.x, v[i].pos.y}, ToSdl(v[i].color), {v[i].uv.x, v[i].uv.y}});
    const size_t firstIndex = b.indices.size();
    for (int i = 0; i < ni; ++i) {
        if (idx[i] < 0 || idx[i] >= n) continue;  // a bad index would read past the batch
        b.indices.push_back(base + idx[i]);
    }
    if (b.indices.size() % 3 != 0) b.indices.resize(b.indices.size() - b.indices.size() % 3);
    if (texture && softwareRaster_) CutLargeTriangles(v, base, firstIndex, *texture);
}

void Canvas::CutLargeTriangles(const Vertex* v, int base, size_t firstIndex, const Texture& texture) {
    Batch& b = *batch_;
    const double texW = texture.Width(), texH = texture.Height();
    auto corner = [&](size_t i) -> const Vertex& { return v[b.indices[i] - base]; };
    const size_t end = b.indices.size();
    bool over = false;
    for (size_t i = firstIndex; i < end && !over; i += 3)
        over = TexelLoad(corner(i), corner(i + 1), corner(i + 2), texW, texH) > kSoftwareTexelLimit;
    if (!over) return;
    // Every triangle of the call is cut the same way, as the shape's triangles share edges. Only
    // what lies on the target is cut, so a shape far larger than the screen stays cheap.
    std::vector<Vertex> parts;
    for (size_t i = firstIndex; i < end; i += 3) {
        const Vertex &p = corner(i), &q = corner(i + 1), &r = corner(i + 2);
        std::vector<Vertex> poly = width_ > 0 && height_ > 0
                                       ? ClipToOutput(p, q, r, float(width_), float(height_))
                                       : std::vector<Vertex>{p, q, r};
        for (size_t k = 1; k + 1 < poly.size(); ++k)
            parts.insert(parts.end(), {poly[0], poly[k], poly[k + 1]});
    }
    double worst = 0;
    for (size_t i = 0; i < parts.size(); i += 3)
        worst = std::max(worst, TexelLoad(parts[i], parts[i + 1], parts[i + 2], texW, texH));
    // n cuts across make each piece 1 / n² of its triangle, and no piece reaches further into the
    // texture than its triangle.
    const double cuts = std::ceil(std::sqrt(worst / kSoftwareTexelLimit));
    b.indices.resize(firstIndex);
    if (!(cuts <= kMaxCuts)) {
        if (!warnedLostTriangles_)
            Log::Warning("Textured triangles too large for their texture were left out");
        warnedLostTriangles_ = true;
        return;
    }
    std::vector<Vertex> pieces;
    for (size_t i = 0; i < parts.size(); i += 3)
        Subdivide(parts[i], parts[i + 1], parts[i + 2], std::max(1, int(cuts)), pieces);
    for (const Vertex& p : pieces) {
        b.indices.push_back(static_cast<int>(b.vertices.size()));
        b.vertices.push_back({{p.pos.x, p.pos.y}, ToSdl(p.color), {p.uv.x, p.uv.y}});
    }
}

void Canvas::FillRect(const Rect& r, Color c) {
    Vertex v[4] = {{{r.x, r.y}, c, {}},
                   {{r.x + r.w, r.y}, c, {}},
                   {{r.x + r.w, r.y + r.h}, c, {}},
                   {{r.x, r.y + r.h}, c, {}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(v, 4, idx, 6);
}

// Draws the frame inside r. The side bars leave out the top and bottom ones, so no corner is
// painted twice, which would show in a translucent colour: with r 50 high and t 2 they are 46
// high.
void Canvas::DrawRect(const Rect& r, Color c, float t) {
    FillRect({r.x, r.y, r.w, t}, c);
    FillRect({r.x, r.y + r.h - t, r.w, t}, c);
    FillRect({r.x, r.y + t, t, r.h - 2 * t}, c);
    FillRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

void Canvas::FillRoundedRect(const Rect& r, float radius, Color c) {
    // A radius over half the shorter side would make the corner arcs overlap.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius < 0.5f) return FillRect(r, c);
    // Sides per corner: radius 20 gives 10, within 3 to 16.
    const int seg = std::clamp(SaturatingInt(radius * 0.5), 3, 16);
    std::vector<Vec2> pts;
    // The centres run from the top right through top left and bottom left to bottom right,
    // matching the angles below, which grow by 90 degrees a corner.
    const Vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + radius, r.y + radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + r.w - radius, r.y + r.h - radius}};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= seg; ++i) {
            // Both ends of each arc are included, so joining one arc's end to the next one's start
            // makes the straight edges. The sine is negated below because screen y grows
            // downwards.
            float a = (corner * 90.0f + 90.0f * i / seg) * kDegToRad;
            pts.push_back(centres[corner] + Vec2{std::cos(a), -std::sin(a)} * radius);
        }
    FillConvexPolygon(pts, c);
}

void Canvas::FillConvexPolygon(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 3) return;
    std::vector<Vertex> v;
    v.reserve(pts.size());
    for (auto& p : pts) v.push_back({p, c, {}});
    std::vector<int> idx;
    // A fan from the first point, which covers the outline properly when it is convex. Five points
    // give the triangles 0 1 2, 0 2 3 and 0 3 4.
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    DrawTriangles(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void Canvas::FillCircle(Vec2 centre, float radius, Color c) {
    if (radius <= 0) return;
    int seg = CircleSegments(radius);
    std::vector<Vec2> pts;
    pts.reserve(seg);
    for (int i = 0; i < seg; ++i) {
        float a = 2 * kPi * i / seg;
        pts.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    FillConvexPolygon(pts, c);
}

// The outline is centred on the radius, with half the thickness on either side. The first point
// isn't repeated at the end, so the polyline has to be closed.
void Canvas::DrawCircle(Vec2 centre, float radius, Color c, float thickness) {
    if (radius <= 0) return;
    int seg = CircleSegments(radius);
    std::vector<Vec2> pts;
    for (int i = 0; i < seg; ++i) {
        float a = 2 * kPi * i / seg;
        pts.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    DrawPolyline(pts, c, thickness, true);
}

void Canvas::DrawLine(Vec2 a, Vec2 b, Color c, float width) {
    Vec2 d = (b - a).Normalized();
    // Without a direction there is nothing to set the width across, so no line is drawn.
    if (d.SqrLength() == 0) return;
    // Half the width at right angles to the line; the quad reaches this far to both sides and ends
    // flush with a and b.
    Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f);
    Vertex v[4] = {{a + n, c, {}}, {b + n, c, {}}, {b - n, c, {}}, {a - n, c, {}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(v, 4, idx, 6);
}

void Canvas::DrawPolyline(const std::vector<Vec2>& pts, Color c, float width, bool closed) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) DrawLine(pts[i], pts[i + 1], c, width);
    // With two points the closing line would cover the first one again.
    if (closed && pts.size() > 2) DrawLine(pts.back(), pts.front(), c, width);
}

// Draws a texture or a part of it, tinted, turned and flipped. This is a command of its own and
// isn't batched; a null source takes the whole texture.
void Canvas::DrawTexture(const Texture& texture, const Rect* source, const Rect& dest, Color tint,
                         float angleDeg, bool flipX, bool flipY) {
    if (!renderer_ || !texture.Native()) return;
    Flush();
    Command c;
    c.kind = Command::Kind::Copy;
    c.color = ToSdl(tint);
    c.hasRect = source != nullptr;
    if (source)
        c.rect = {SaturatingInt(source->x), SaturatingInt(source->y), SaturatingInt(source->w),
                  SaturatingInt(source->h)};
    c.dest = {dest.x, dest.y, dest.w, dest.h};
    // Drawing the same texture after its version has changed must not pass for a repeat.
    c.version = texture.Version();
    c.angle = angleDeg;
    c.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // Keep ends the recording if it can't share the texture, and Issue then draws at once.
    if (recording_) c.texture = Keep(&texture);
    // Drawn now (not recording, or submitted by Keep): the command holds the texture only for the call.
    if (!recording_) c.texture = std::shared_ptr<const Texture>(std::shared_ptr<const Texture>(), &texture);
    Issue(std::move(c));
}

// Draws a bare SDL texture that stays the caller's. It ends any recording, so that frame's
// EndRecord returns true. The tint and blend mode remain set on the texture.
void Canvas::DrawNativeTexture(SDL_Texture* texture, const Rect* source, const Rect& dest, Color tint) {
    if (!renderer_ || !texture) return;
    Submit();  // not a texture a record can keep
    SDL_Color col = ToSdl(tint);
    SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(texture, col.a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_Rect src;
    if (source)
        src = {SaturatingInt(source->x), SaturatingInt(source->y), SaturatingInt(source->w),
               SaturatingInt(source->h)};
    SDL_FRect dst{dest.x, dest.y, dest.w, dest.h};
    SDL_RenderCopyF(renderer_, texture, source ? &src : nullptr, &dst);
}

// Loads each file once and hands out the shared texture afterwards. A file that can't be read is
// remembered too, so it is logged once and not tried again until Reset.
std::shared_ptr<Texture> Canvas::LoadTexture(const std::string& file) {
    if (auto it = cache_.find(file); it != cache_.end()) return it->second;
    if (!renderer_ || failed_.count(file)) return nullptr;
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        Log::Error("Cannot load the image '{}': {}", file, IMG_GetError());
        failed_.insert(file);
        return nullptr;
    }
    auto tex = CreateTexture(s);
    SDL_FreeSurface(s);
    // When making the texture fails, nothing is stored and the next call tries again.
    if (tex) cache_[file] = tex;
    return tex;
}

// The surface stays the caller's. Its pixels are checked for opacity here, as the caller may free
// it right after.
std::shared_ptr<Texture> Canvas::CreateTexture(SDL_Surface* surface) {
    if (!renderer_ || !surface) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!t) {
        Log::Error("Cannot make a texture: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return std::make_shared<Texture>(t, surface->w, surface->h, FullyOpaque(surface));
}

// Splits a width into strips of one tile, each with its start and end as fractions of the whole
// and the share of the texture it uses. If a tile were 100 texels, 250 would give 0 to 0.4, 0.4 to
// 0.8 and 0.8 to 1, the last using 0.5 of the texture.
std::vector<GradientTile> GradientTiles(int texels) {
    texels = std::max(1, texels);
    const int tile = Canvas::kGradientTile;
    const int across = std::min(texels, tile);  // the texture's texels across
    std::vector<GradientTile> tiles;
    tiles.reserve(size_t(texels / tile + 1));
    for (int at = 0; at < texels; at += tile) {
        int end = std::min(texels, at + tile);
        tiles.push_back(
            {float(at) / float(texels), float(end) / float(texels), float(end - at) / float(across)});
    }
    return tiles;
}

// Builds the gradient as a dithered RGBA image and caches the texture under its mode, size and
// colour and alpha keys. Returns null for mode None, without a renderer or when SDL can't make the
// image.
std::shared_ptr<Texture> Canvas::GradientTexture(const Gradient& g, GradientMode mode, int w, int h) {
    if (!renderer_ || mode == GradientMode::None) return nullptr;
    w = std::clamp(w, 1, 4096);
    h = std::clamp(h, 1, 4096);
    // A vertical gradient is drawn in tiles of this texture side by side.
    if (mode == GradientMode::Vertical) w = std::min(w, kGradientTile);
    // Made after the sizes are limited, so vertical gradients wider than a tile share one texture.
    std::string key = fmt::format("{} {} {}", int(mode), w, h);
    for (auto& k : g.ColorKeys())
        key += fmt::format(" c{} {} {} {}", k.time, k.color.r, k.color.g, k.color.b);
    for (auto& k : g.AlphaKeys()) key += fmt::format(" a{} {}", k.time, k.alpha);
    if (auto it = gradients_.find(key); it != gradients_.end()) return it->second;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // An 8×8 ordered dither: each pixel rounds at its own threshold, so a level's steps spread
    // into a fine even pattern instead of bands.
    static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // The sum is never negative (NaN aside, which saturates to 0 as before), so truncation is the
    // floor, without a libm call for each channel of each pixel.
    auto level = [](float v, float threshold) {
        // Adding the threshold before truncating decides the rounding: 0.5 scales to 127.5, which
        // becomes 127 at threshold 0.25 and 128 at 0.75. Thresholds lie between 0 and 1, so 0
        // stays 0 and 1 stays 255.
        return static_cast<Uint8>(std::clamp(static_cast<int>(Clamp01(v) * 255.0f + threshold), 0, 255));
    };
    auto put = [&](Uint8* px, const Color& c, int x, int y) {
        float t = (kBayer[y & 7][x & 7] + 0.5f) / 64.0f;
        // Alpha uses the matrix with x and y swapped, so that it need not round up at the same
        // pixels as the colours.
        float ta = (kBayer[x & 7][y & 7] + 0.5f) / 64.0f;
        px[0] = level(c.r, t);
        px[1] = level(c.g, t);
        px[2] = level(c.b, t);
        px[3] = level(c.a, ta);
    };
    auto rowAt = [s](int y) { return static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch; };
    // Evaluated per row or column where the gradient runs one way, per pixel for radial ones. The
    // dither repeats every 8 pixels, so a linear gradient's rows are built from a few and copied.
    std::vector<Color> line(mode == GradientMode::Vertical ? h : w);
    if (mode != GradientMode::Radial)
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = g.Evaluate((float(i) + 0.5f) / float(line.size()));  // at pixel centres
    if (mode == GradientMode::Vertical) {
        for (int y = 0; y < h; ++y) {
            Uint8* row = rowAt(y);
            for (int x = 0; x < std::min(w, 8); ++x) put(row + x * 4, line[y], x, y);
            // The first 8 pixels hold the full pattern for this row's one colour. The last copy is
            // cut to fit: a width of 20 copies 8 pixels, then 4.
            for (int x = 8; x < w; x += 8) std::memcpy(row + x * 4, row, size_t(std::min(8, w - x)) * 4);
        }
    } else if (mode == GradientMode::Horizontal) {
        for (int y = 0; y < h; ++y) {
            Uint8* row = rowAt(y);
            if (y >= 8) {
                // Colours depend on x alone here, so row 13 equals row 5, which is already
                // written.
                std::memcpy(row, rowAt(y & 7), size_t(w) * 4);
                continue;
            }
            for (int x = 0; x < w; ++x) put(row + x * 4, line[x], x, y);
        }
    } else {
        // The colour depends on |dx| and |dy| alone: a pixel whose mirror across the centre has the
        // very same distances (nearly all) takes the mirror's colour, so only a quarter is evaluated.
        std::vector<float> dxs(w);
        // Pixel centres scaled to run from -1 to 1: a width of 4 gives -0.75, -0.25, 0.25 and
        // 0.75. Both axes are scaled this way, so the rings stretch to ellipses in an image that
        // isn't square.
        for (int x = 0; x < w; ++x) dxs[x] = (x + 0.5f) / w * 2 - 1;
        auto dyAt = [h](int y) { return (y + 0.5f) / h * 2 - 1; };
        auto evaluateRow = [&](float dy) {
            for (int x = 0; x < w; ++x) {
                const int mx = w - 1 - x;
                // The mirror lies to the left and is already filled in. The test is exact because
                // rounding can make the two distances differ slightly; such a pixel is evaluated
                // itself.
                line[x] = mx < x && std::fabs(dxs[mx]) == std::fabs(dxs[x])
                              ? line[mx]
                              : g.Evaluate(std::sqrt(dxs[x] * dxs[x] + dy * dy));
            }
        };
        auto putRow = [&](int y) {
            Uint8* row = rowAt(y);
            for (int x = 0; x < w; ++x) put(row + x * 4, line[x], x, y);
        };
        // Works inwards from the top and bottom rows together. A height of 5 does rows 0 and 4,
        // then 1 and 3, then the middle row once.
        for (int y = 0, my = h - 1; y <= my; ++y, --my) {
            evaluateRow(dyAt(y));
            putRow(y);
            if (my == y) break;
            if (std::fabs(dyAt(my)) != std::fabs(dyAt(y))) evaluateRow(dyAt(my));
            // The row is put again rather than copied, because the dither depends on y even where
            // the colours are the same.
            putRow(my);
        }
    }
    auto tex = CreateTexture(s);
    SDL_FreeSurface(s);
    // Emptied before the new texture goes in, so that one stays cached. Textures still held
    // elsewhere live on through their shared pointers.
    if (gradients_.size() >= 64) gradients_.clear();  // sizes change with the window
    if (tex) gradients_[key] = tex;
    return tex;
}

// Narrows the clip to the part of r inside the current one. Under a clip of {0, 0, 100, 100},
// pushing {80, 50, 40, 20} gives {80, 50, 20, 20}; without overlap the size becomes 0.
void Canvas::PushClip(const Rect& r) {
    Rect c = r;
    if (!clips_.empty()) {
        const Rect& p = clips_.back();
        float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        float x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    ApplyClip();
}

void Canvas::PopClip() {
    // Entries are stored already narrowed, so dropping the top one brings back the outer clip. An
    // extra pop leaves the screen unclipped.
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void Canvas::ClearClips() {
    clips_.clear();
    ApplyClip();
}

void Canvas::ApplyClip() {
    // Triangles still in the batch were drawn under the previous clip and have to go out before it
    // changes.
    Flush();
    if (!renderer_) return;
    Command c;
    c.kind = Command::Kind::Clip;
    if (!clips_.empty()) {
        const Rect& r = clips_.back();
        // SDL treats an empty clip rectangle as no clipping; a 0-size clip must hide everything.
        c.hasRect = true;
        // The corner is rounded down and the size to the nearest pixel: x 10.7 with width 20.4
        // becomes 10 and 20.
        c.rect = {SaturatingInt(std::floor(r.x)), SaturatingInt(std::floor(r.y)),
                  SaturatingInt(std::round(r.w)), SaturatingInt(std::round(r.h))};
        if (c.rect.w <= 0 || c.rect.h <= 0) c.rect = {-10, -10, 1, 1};
    }
    Issue(std::move(c));
}

}  // namespace engine
