/*
 * Draws every clip of one animated template as a row of evenly spaced poses and saves the sheet as
 * a PNG. The poses are sampled twice: first to measure one box around everything drawn, then, once
 * the layout has fixed the cell size, to render each pose at that size and read its pixels back.
 * The same renderer is then resized to the whole sheet, and an overlay drawer puts the stored
 * pixels, the labels and the activation bars on it. RowPlan carries a clip's data from stage to
 * stage, so the stages cannot change places.
 */
#include "app/ClipSheet.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "app/Runner.h"
#include "engine/animation/Animation.h"
#include "engine/core/Install.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Light2D.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "game/Game.h"

namespace app {

using engine::Color;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr Color Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255, float((rgb >> 8) & 255) / 255, float(rgb & 255) / 255, 1};
}

// Layout, in pixels.
constexpr int kMargin = 16;
constexpr int kGap = 6;
constexpr int kHeaderH = 46;
constexpr int kTimeH = 16;
constexpr int kLaneH = 14;
constexpr int kRowPadTop = 10;
constexpr int kRowPadBottom = 12;
constexpr int kMinCell = 12;
constexpr int kMaxSide = 16384;

const Color kSheetBg = Hex(0x1b1c22);
const Color kCellBg = Hex(0xd9d4c7);  // paper, so ink-dark fighters read
const Color kRule = Hex(0x30323c);
const Color kLane = Hex(0x2a2c35);
const Color kText = Hex(0xecebe6);
const Color kDim = Hex(0x9a9ca6);
const Color kLaneColors[] = {Hex(0xe8553f), Hex(0x4a93ea), Hex(0xe8b43f),
                             Hex(0x5fc46a), Hex(0xb56fe0), Hex(0x3fd0c8)};

// Dots, bars and labels of a track share its index and so its colour. Past six tracks the colours
// repeat: index 6 gets the first again.
Color LaneColor(size_t lane) {
    return kLaneColors[lane % std::size(kLaneColors)];
}

ClipSheetResult Fail(int code, std::string error) {
    ClipSheetResult r;
    r.exitCode = code;
    r.error = std::move(error);
    return r;
}

// Starts inside out, so the first point sets all four sides and Empty can tell that none was
// added.
struct Bounds {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    bool Empty() const { return minX > maxX; }
    void Add(Vec2 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
};

// What the world pass would draw now, in world units.
void AddDrawnBounds(engine::Engine& engine, Bounds& b) {
    // Needs no renderer, as the drawables submit into a list of its own. It sees the pose of the
    // moment, so the clip must be sampled first.
    engine::DrawList list;
    for (engine::Drawable* d : engine.FindAll<engine::Drawable>()) {
        if (!d->IsActiveAndEnabled()) continue;
        list.Clear();
        d->Submit(list);
        for (auto& v : list.vertices) b.Add(v.pos);
    }
}

std::vector<float> FrameTimes(const engine::Clip& clip, int n) {
    // A looping clip's end is its start again; a clip that does not loop shows its last pose.
    std::vector<float> times;
    // With n = 4 and a length of 1.2, a looping clip is taken at 0, 0.3, 0.6 and 0.9, any other at
    // 0, 0.4, 0.8 and 1.2. n must be at least 2, or the second case divides by zero;
    // WriteClipSheet sees to it.
    const int steps = clip.loop ? n : n - 1;
    for (int i = 0; i < n; ++i) times.push_back(clip.length * float(i) / float(steps));
    return times;
}

// Text through SDL2_ttf, kept as textures until the sheet is drawn.
class Text {
public:
    Text(engine::Canvas& canvas, const std::string& fontFile) : canvas_(canvas) {
        // Without an initialised SDL2_ttf or a font file both fonts stay null. Width then gives 0
        // and Draw does nothing, so DrawSheet need not test for it.
        if (!TTF_WasInit() || fontFile.empty()) return;
        big_ = TTF_OpenFont(fontFile.c_str(), 17);
        small_ = TTF_OpenFont(fontFile.c_str(), 12);
    }
    ~Text() {
        textures_.clear();
        if (big_) TTF_CloseFont(big_);
        if (small_) TTF_CloseFont(small_);
    }
    bool Ok() const { return big_ && small_; }
    float Width(bool big, const std::string& s) const {
        int w = 0, h = 0;
        TTF_Font* f = big ? big_ : small_;
        if (!f || s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return float(w);
    }
    // `align` 0 left, 1 right of x.
    void Draw(bool big, const std::string& s, float x, float y, Color c, int align = 0) {
        TTF_Font* f = big ? big_ : small_;
        if (!f || s.empty()) return;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return;
        auto t = canvas_.CreateTexture(surface);
        SDL_FreeSurface(surface);
        if (!t) return;
        float w = float(t->Width());
        canvas_.DrawTexture(*t, nullptr,
                            {std::round(align ? x - w : x), std::round(y), w, float(t->Height())}, c);
        textures_.push_back(std::move(t));
    }

private:
    engine::Canvas& canvas_;
    TTF_Font* big_ = nullptr;
    TTF_Font* small_ = nullptr;
    std::vector<std::shared_ptr<engine::Texture>> textures_;
};

std::string FindFont(const ClipSheetOptions& o) {
    namespace fs = std::filesystem;
    // With an error code is_regular_file reports trouble as false instead of throwing. The first
    // file that exists wins, so a missing o.font falls through to the next place.
    std::error_code ec;
    for (const fs::path& f : {fs::path(o.font), fs::path(o.assets) / "Fonts/wqy-microhei.ttc",
                              fs::path(DefaultAssetsDir()) / "Fonts/wqy-microhei.ttc"})
        if (!f.empty() && fs::is_regular_file(f, ec)) return f.string();
    return {};
}

struct RowPlan {
    // Not owned: it comes from the AnimationPlayer, which must stay alive as long as the row is
    // used.
    const engine::Clip* clip = nullptr;
    std::vector<float> times;
    std::vector<std::vector<uint8_t>> pixels;  // per frame, RGBA of one cell
    std::vector<std::vector<bool>> on;         // per frame, per activation track
    int top = 0, fixedH = 0;
};

// The sheet's geometry, in pixels.
struct SheetLayout {
    int n = 0;  // frames a row
    int width = 0, height = 0;
    int labelW = 0, framesX = 0, framesRight = 0;
    int cellW = 0, cellH = 0;
};

// A label column, then the frames; rows shrink to fit a given height. A failure has its exit code.
ClipSheetResult PlanLayout(const ClipSheetOptions& o, float aspect, std::vector<RowPlan>& rows,
                           SheetLayout& l) {
    const int n = l.n;
    l.width = std::clamp(o.width, 16, kMaxSide);
    l.labelW = std::clamp(int(l.width * 0.17f), 130, 260);
    l.framesX = kMargin + l.labelW;
    int& cellW = l.cellW;
    // Whole pixels only: at width 1280 with 8 frames the label column is 217, the frames start at
    // 233, and (1280 - 233 - 16 - 42) / 8 gives cells of 123. The pixels lost to the division stay
    // blank at the right.
    cellW = (l.width - l.framesX - kMargin - (n - 1) * kGap) / n;
    if (cellW < kMinCell)
        return Fail(2, fmt::format("a sheet {} pixels wide has no room for {} frames a row", l.width, n));
    int& cellH = l.cellH;
    cellH = std::max(kMinCell, int(std::lround(cellW / aspect)));
    int fixedSum = 0;
    for (auto& r : rows) {
        const int lanes = int(r.clip->activations.size());
        // Two tracks make 10 + 16 + 28 + 4 + 12 = 70 pixels, no track 38. DrawSheet places its
        // bars by the same constants and the same 4, so both must change together.
        r.fixedH = kRowPadTop + kTimeH + lanes * kLaneH + (lanes ? 4 : 0) + kRowPadBottom;
        fixedSum += r.fixedH;
    }
    const int rowCount = int(rows.size());
    const int natural = kHeaderH + fixedSum + rowCount * cellH + kMargin;
    l.height = o.height > 0 ? std::min(o.height, kMaxSide) : std::min(natural, kMaxSide);
    if (natural > l.height) {
        // Only the cells give way. Three rows without tracks in 400 pixels leave (400 - 46 - 16 -
        // 114) / 3 = 74 for a cell's height; the width then follows the aspect but never grows.
        // `rows` must not be empty, or this divides by zero.
        cellH = (l.height - kHeaderH - kMargin - fixedSum) / rowCount;
        if (cellH < kMinCell)
            return Fail(2,
                        fmt::format("a sheet {} pixels high has no room for {} clips", l.height, rowCount));
        cellW = std::min(cellW, std::max(kMinCell, int(std::lround(cellH * aspect))));
    }

    l.framesRight = l.framesX + n * cellW + (n - 1) * kGap;
    return {};
}

// Every row's frames through the sheet's camera, and which bones each frame switches on.
void CaptureFrames(engine::RenderSystem& render, engine::AnimationPlayer& player,
                   std::vector<RowPlan>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        RowPlan& row = rows[r];
        for (float t : row.times) {
            // The order matters: the pose is set, drawn and read back before the next sample
            // replaces it, and the bones' switches are read while it still holds. The renderer
            // must have the size of one cell.
            player.SampleInto(row.clip->name, t);
            render.DrawFrame(false);
            row.pixels.push_back(render.ReadPixels());
            std::vector<bool> on;
            for (auto& a : row.clip->activations) {
                engine::Node* bone = player.GetNode().FindByPath(a.bone);
                // A path that finds no bone counts as off, so row.on keeps one entry per track and
                // its index stays the track's index.
                on.push_back(bone && bone->ActiveSelf());
            }
            row.on.push_back(std::move(on));
        }
    }
}

// Thumbnails, labels and activation bars over a blank world; fills the result's rows.
void DrawSheet(engine::Canvas& canvas, Text& text, const SheetLayout& l, std::vector<RowPlan>& rows,
               const std::string& templatePath, ClipSheetResult& result) {
    // The rows' tops must be set by now. Each call appends to result.rows, so it has to run for
    // one drawn frame only.
    const int n = l.n, width = l.width, height = l.height, cellW = l.cellW, cellH = l.cellH;
    const int labelW = l.labelW, framesX = l.framesX, framesRight = l.framesRight;
    const int rowCount = int(rows.size());
    canvas.FillRect({0, 0, float(width), float(height)}, kSheetBg);
    const std::string title = "Clip sheet  " + templatePath;
    const std::string legend =
        fmt::format("{} clips   {} frames a row at even times   bars: bones switched on", rowCount, n);
    text.Draw(true, title, kMargin, 12, kText);
    if (text.Width(true, title) + text.Width(false, legend) + 24 <= framesRight - kMargin)
        text.Draw(false, legend, float(framesRight), 17, kDim, 1);
    for (auto& row : rows) {
        const engine::Clip& clip = *row.clip;
        ClipSheetRow out;
        out.clip = clip.name;
        out.length = clip.length;
        out.times = row.times;
        const float top = float(row.top + kRowPadTop);
        canvas.FillRect({kMargin, float(row.top), float(framesRight - kMargin), 1}, kRule);
        text.Draw(true, clip.name, kMargin, top, kText);
        text.Draw(false, fmt::format("{:.2f} s   {}", clip.length, clip.loop ? "loop" : "once"), kMargin,
                  top + 24, kDim);

        for (int i = 0; i < n; ++i) {
            Rect cell{float(framesX + i * (cellW + kGap)), top, float(cellW), float(cellH)};
            out.frames.push_back(cell);
            // SDL wraps the stored pixels without copying them, so the vector has to stay alive
            // until the surface is freed; cellW * 4 is the bytes of one pixel row.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(row.pixels[i].data(), cellW, cellH, 32,
                                                                cellW * 4, SDL_PIXELFORMAT_RGBA32);
            if (s) {
                if (auto t = canvas.CreateTexture(s)) {
                    canvas.DrawTexture(*t, nullptr, cell);
                    canvas.Flush();  // the texture goes with this scope
                }
                SDL_FreeSurface(s);
            }
            // One dot per bone switched on in this pose. The place belongs to the track, so dots
            // line up from frame to frame: track 2 sits 6 + 18 = 24 pixels from the cell's left
            // edge.
            for (size_t k = 0; k < row.on[i].size(); ++k)
                if (row.on[i][k])
                    canvas.FillCircle({cell.x + 6 + 9 * float(k), cell.y + 6}, 3.5f, LaneColor(k));
            const std::string time = fmt::format("{:.2f}", row.times[i]);
            if (text.Width(false, time) < cell.w)
                text.Draw(false, time, cell.x + 1, cell.y + cell.h + 1, kDim);
        }

        // A frame's centre sits at its time on the bars; a window from the start or to the end
        // runs to the edge of the frames.
        const float pitch = float(cellW + kGap);
        // Needs two times, which the minimum of 2 frames gives. For a clip of zero length the step
        // is 0, but xAt returns one of the edges before it divides, as t is then either at most 0
        // or at least the length.
        const float step = row.times[1] - row.times[0];
        auto xAt = [&](float t) {
            if (t <= 0) return float(framesX);
            if (t >= clip.length) return float(framesRight);
            // For a one-shot clip of 1.2 with 4 frames of 100 pixels from x 233, t 0.4 gives 233 +
            // 50 + 1 * 106 = 389, the middle of the second frame.
            return std::clamp(framesX + cellW * 0.5f + t / step * pitch, float(framesX), float(framesRight));
        };
        const float lanesTop = top + cellH + kTimeH + 4;
        const auto windows = clip.ActivationWindows();
        for (size_t k = 0; k < clip.activations.size(); ++k) {
            const std::string& bone = clip.activations[k].bone;
            const float ly = lanesTop + kLaneH * float(k);
            canvas.FillRect({float(framesX), ly, float(framesRight - framesX), kLaneH - 4}, kLane);
            std::string label = bone;
            // A path too long for the column is cut to its last part, "Body/Arm/Hand" to "Hand".
            // Without a slash npos + 1 wraps to 0 and the whole name stays.
            if (text.Width(false, label) > labelW - 12) label = bone.substr(bone.find_last_of('/') + 1);
            text.Draw(false, label, float(framesX - 8), ly - 3, LaneColor(k), 1);
            for (auto& w : windows) {
                if (w.bone != bone) continue;
                // At least 2 pixels wide, so a very short window still shows.
                float x0 = xAt(w.start), x1 = std::max(xAt(w.end), x0 + 2);
                Rect bar{x0, ly, x1 - x0, kLaneH - 4};
                canvas.FillRect(bar, LaneColor(k));
                out.bars.push_back({bone, bar});
            }
        }
        result.rows.push_back(std::move(out));
    }
}

}  // namespace

// Exit code 2 marks a request that cannot be met as put (a missing option, an unknown template, no
// room in the layout), 1 a failure while installing, loading or drawing. A failure returns no
// rows.
ClipSheetResult WriteClipSheet(engine::Engine& engine, const ClipSheetOptions& o) {
    if (o.templatePath.empty()) return Fail(2, "--clip-sheet needs the resource path of a template");
    if (o.out.empty()) return Fail(2, "--clip-sheet needs --out FILE.png");
    const int n = std::max(2, o.framesPerRow);

    engine::InstallSystems(engine);
    game::GameOptions go;
    go.assetsDir = o.assets;
    go.headless = true;
    if (!game::Install(engine, go)) return Fail(1, "the game could not be installed");
    engine::Resources& res = engine::Resources::Get();
    {
        std::string error;
        if (res.FileFor(o.templatePath, ".json", error).empty())
            return Fail(2, error.empty()
                               ? fmt::format("there is no template '{}' below the resource root '{}'",
                                             o.templatePath, o.assets)
                               : error);
        if (res.KindOf(o.templatePath) != engine::AssetKind::Template)
            return Fail(2, fmt::format("'{}' is not an object template", o.templatePath));
    }
    engine::Node* copy = res.Instantiate(o.templatePath);
    if (!copy)
        return Fail(1, fmt::format("the template '{}' does not load (the errors are above)", o.templatePath));
    auto* player = copy->FindInChildren<engine::AnimationPlayer>(true);
    if (!player) return Fail(1, fmt::format("the template '{}' has no AnimationPlayer", o.templatePath));
    const std::vector<std::string> names = player->StateNames();
    if (names.empty())
        return Fail(1, fmt::format("the AnimationPlayer of '{}' has no clips", o.templatePath));

    // The poses of every frame, for one scale across the sheet.
    std::vector<RowPlan> rows;
    Bounds bounds;
    for (auto& name : names) {
        RowPlan row;
        row.clip = player->GetClip(name);
        row.times = FrameTimes(*row.clip, n);
        for (float t : row.times) {
            player->SampleInto(name, t);
            AddDrawnBounds(engine, bounds);
        }
        rows.push_back(std::move(row));
    }
    // A template that draws nothing gets a box of 2 by 2 units around its position, so the scale
    // and the aspect below stay defined.
    if (bounds.Empty()) {
        Vec2 p = copy->WorldPosition().xy();
        bounds.Add(p - Vec2{1, 1});
        bounds.Add(p + Vec2{1, 1});
    }
    const float bw = std::max(0.01f, bounds.maxX - bounds.minX),
                bh = std::max(0.01f, bounds.maxY - bounds.minY);
    // The limits keep very flat or tall boxes from making sliver cells: 6 by 1.5 units is 4, taken
    // as 2.5.
    const float aspect = std::clamp(bw / bh, 0.4f, 2.5f);

    SheetLayout l;
    l.n = n;
    if (ClipSheetResult r = PlanLayout(o, aspect, rows, l); r.exitCode) return r;
    const int width = l.width, height = l.height, cellW = l.cellW, cellH = l.cellH;

    // Frames: the world through a camera that frames every pose, one cell at a time.
    engine::RenderOptions ro;
    ro.backend = engine::RenderBackend::Software;
    ro.width = cellW;
    ro.height = cellH;
    ro.assetRoot = o.assets;
    auto* render = engine.Install(engine::SystemSlot::Render, std::make_unique<engine::RenderSystem>(ro));
    {
        std::string error;
        if (!render->Init(error)) return Fail(1, "cannot draw: " + error);
    }
    for (engine::Camera* c : engine.FindAll<engine::Camera>()) c->SetEnabled(false);
    engine::Node* cameraNode = engine.CreateNode("ClipSheetCamera");
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->backgroundColor = kCellBg;
    // Half the visible height, with 12 percent to spare. A box of 6 by 1.5 in cells of 100 by 40
    // needs max(1.5, 6 * 0.4) = 2.4, so the size is 0.5 * 2.4 * 1.12 = 1.344 and the width fits
    // too.
    camera->orthographicSize = 0.5f * std::max(bh, bw * float(cellH) / float(cellW)) * 1.12f;
    cameraNode->SetLocalPosition(
        {(bounds.minX + bounds.maxX) * 0.5f, (bounds.minY + bounds.maxY) * 0.5f, -10});
    // Neutral light, so lit sprites show their own colours whatever lights the template brings.
    if (!engine.FindAll<engine::Light2D>(true).empty()) {
        auto* light = engine.CreateNode("ClipSheetLight")->AddComponent<engine::Light2D>();
        light->type = engine::LightType::Global;
        light->color = Color::White();
    }
    // Has to come before the resize, while a rendered frame is still exactly one cell.
    CaptureFrames(*render, *player, rows);

    // The sheet: thumbnails, labels and activation bars drawn over a blank world.
    cameraNode->SetActive(false);
    render->Resize(width, height);
    if (render->Width() != width || render->Height() != height)
        return Fail(1, fmt::format("cannot make a {}x{} picture", width, height));

    ClipSheetResult result;
    result.width = width;
    result.height = height;
    const std::string fontFile = FindFont(o);
    Text text(render->GetCanvas(), fontFile);
    if (!text.Ok())
        engine::Log::Warning("clip sheet: no font found ({}); the sheet has no labels",
                             fontFile.empty() ? "Fonts/wqy-microhei.ttc" : fontFile);
    int y = kHeaderH;
    for (auto& row : rows) {
        row.top = y;
        y += row.fixedH + cellH;
    }

    // The drawer holds references to locals of this function, so it must be removed before they
    // go. `text` has to live through DrawFrame as well, since it holds the textures of the labels.
    int drawer = render->AddOverlayDrawer(
        0, [&](engine::Canvas& canvas) { DrawSheet(canvas, text, l, rows, o.templatePath, result); });
    render->DrawFrame(false);
    render->RemoveOverlayDrawer(drawer);
    std::string error;
    if (!render->SaveScreenshot(o.out, &error)) {
        result.exitCode = 1;
        result.error = "cannot write the sheet: " + error;
        result.rows.clear();
    }
    return result;
}

}  // namespace app
