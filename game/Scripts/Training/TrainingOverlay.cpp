#include "game/Scripts/Training/TrainingOverlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Node.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Canvas.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Render.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/Parry.h"
#include "game/Scripts/Manager/InputManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Player/PerfectDodge.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Training/FighterView.h"

namespace game {

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// Volume colours; the legend lists them in this order.
struct VolumeStyle {
    const char* name;
    Color color;
};
// The order carries meaning: each value indexes kVolumes, and DrawWorld fills everything up to
// kPerfectDodge. A new volume needs a style in the same place.
enum Volume { kHit, kPreAttack, kParry, kParryReturn, kPerfectDodge, kSensor, kBody, kStatic, kVolumeCount };
const VolumeStyle kVolumes[kVolumeCount] = {
    {"hit", {1.0f, 0.22f, 0.18f, 1}},          {"pre-attack", {1.0f, 0.9f, 0.2f, 1}},
    {"parry", {0.3f, 0.65f, 1.0f, 1}},         {"parry-return", {1.0f, 0.35f, 1.0f, 1}},
    {"perfect-dodge", {0.75f, 1.0f, 1.0f, 1}}, {"sensor", {1.0f, 0.6f, 0.15f, 0.75f}},
    {"body", {0.3f, 1.0f, 0.4f, 0.9f}},        {"static", {0.55f, 0.6f, 0.55f, 0.6f}},
};

// The first match wins, so the combat components are asked before the sensor flag; otherwise a hit
// volume that is a sensor would show as a plain sensor. A shape with no component behind it has no
// node to ask and falls back to its flags.
Volume Classify(const engine::DebugShape& s) {
    if (!s.shape) return s.sensor ? kSensor : kStatic;
    engine::Node& n = s.shape->GetNode();
    if (n.Find<Attack>()) return kHit;
    if (n.Find<PreAttack>()) return kPreAttack;
    if (n.Find<ParryReturn>()) return kParryReturn;
    if (n.Find<Parry>()) return kParry;
    if (n.Find<PerfectDodge>()) return kPerfectDodge;
    if (s.sensor) return kSensor;
    return s.onBody ? kBody : kStatic;
}

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

const Color kPanel{0.02f, 0.03f, 0.05f, 0.72f};
const Color kText{0.92f, 0.95f, 0.98f, 1};
const Color kDim{0.65f, 0.7f, 0.75f, 1};
constexpr float kLine = 18;  // text rows, for the overlay's 14 px font
constexpr float kBarW = 420;
constexpr float kFighterW = kBarW + 16, kFighterH = 132;
// Where the screen has no room for that: a narrower bar, without the chain's windows and with the
// telegraph on the first line.
constexpr float kCompactW = 296, kCompactH = 86;
// The legend of the volumes, under two lines of frame and time.
constexpr float kLegendW = 158, kLegendH = float(kVolumeCount + 2) * kLine + 8;
constexpr float kInputsW = 190;
constexpr size_t kMinInputRows = 4;

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A line of places to try: from `start`, `step` at a time, while the box stays on the screen.
struct Run {
    Vec2 start, step;
};

// The first place along the runs, in order, where a box of `size` lies on the screen and clear of
// everything taken; none when there is no such place.
std::optional<Rect> FindPlace(Vec2 size, std::initializer_list<Run> runs, const std::vector<Rect>& taken,
                              float W, float H) {
    for (const Run& run : runs) {
        for (Vec2 at = run.start;; at = at + run.step) {
            Rect r{at.x, at.y, size.x, size.y};
            if (r.x < 0 || r.y < 0 || r.x + r.w > W || r.y + r.h > H) break;
            if (std::none_of(taken.begin(), taken.end(), [&](const Rect& t) { return Overlaps(r, t); }))
                return r;
        }
    }
    return std::nullopt;
}

// None maps to kDim, and DrawWorld compares against that very colour to pick its label text.
Color TelegraphColor(Telegraph t) {
    switch (t) {
        case Telegraph::Blue:
            return {0.35f, 0.6f, 1, 1};
        case Telegraph::Red:
            return {1, 0.25f, 0.2f, 1};
        default:
            return kDim;
    }
}

const char* TelegraphName(Telegraph t) {
    switch (t) {
        case Telegraph::Blue:
            return "BLUE";
        case Telegraph::Red:
            return "RED";
        default:
            return "none";
    }
}

// The fraction is clamped, so overfull values stay inside the bar, and a max of zero draws an
// empty one instead of dividing. With w = 110, 30 of 120 fills 27.5 px.
void Gauge(engine::Canvas& c, float x, float y, float w, float value, float max, Color fill) {
    c.FillRect({x, y, w, 8}, Color{0.15f, 0.15f, 0.18f, 0.9f});
    float f = max > 0 ? std::clamp(value / max, 0.0f, 1.0f) : 0;
    c.FillRect({x, y, w * f, 8}, fill);
}

}  // namespace

// Controls are appended in a fixed order, so the same set held always gives the same string.
// SampleInputs relies on that to tell whether anything changed.
std::string TrainingOverlay::HeldControls() {
    if (!InputManager::Exists() || !InputManager::Instance().inputControl) return {};
    PlayerInputControl& pic = *InputManager::Instance().inputControl;
    std::string out;
    auto add = [&out](const char* s) {
        if (!out.empty()) out += ' ';
        out += s;
    };
    if (auto* move = pic.FindAction("Move"); move && move->enabled()) {
        Vec2 m = move->ReadVector2();
        // A stick must pass 0.3 to count, which keeps slight drift from opening new rows.
        if (m.x < -0.3f) add("<-");
        if (m.x > 0.3f) add("->");
    }
    // Action name first, then the label shown for it.
    static const std::pair<const char*, const char*> kButtons[] = {
        {"Run", "Run"},
        {"LightAttack", "L"},
        {"HeavyAttack", "H"},
        {"Parry", "Guard"},
        {"Dodge", "Dodge"},
        {"Jump", "Jump"},
        {"SwitchMeleeWeapon", "Switch"},
        {"Medicine", "Med"},
    };
    // Disabled actions are skipped, so controls the game has switched off leave no trace in the
    // rows.
    for (auto& [action, label] : kButtons)
        if (auto* a = pic.FindAction(action); a && a->enabled() && a->IsPressed()) add(label);
    return out;
}

// Rows are run lengths with the newest in front. Three frames of "L" and then one of nothing give
// an empty row with 1 above an "L" row with 3; idle time is a row too, which is how the gaps
// between presses can be read.
void TrainingOverlay::SampleInputs(const std::string& held) {
    if (!rows_.empty() && rows_.front().held == held) {
        ++rows_.front().frames;
        return;
    }
    rows_.push_front({held, 1});
    while (rows_.size() > kInputRows) rows_.pop_back();
}

std::vector<Rect> TrainingOverlay::TakenRects(float W, float H) {
    std::vector<Rect> taken{{4, 4, 360, 22}};  // the renderer's timing line
    if (!UIManager::Exists()) return taken;
    for (auto& [name, panel] : UIManager::Instance().panelDict) {
        if (!panel || !panel->GetNode().ActiveInHierarchy()) continue;
        for (auto* g : panel->GetNode().FindAllInChildren<engine::UIGraphic>()) {
            auto* rect = g->GetNode().Find<engine::UIRect>();
            if (!rect || g->color.a <= 0) continue;
            Rect r = rect->ScreenBounds();
            if (r.w * r.h < 0.5f * W * H) taken.push_back(r);
        }
    }
    return taken;
}

TrainingOverlay::Layout TrainingOverlay::Arrange(float W, float H, std::vector<Rect> taken, bool player,
                                                 size_t others) {
    const float m = 6;  // from the screen's edges
    // The lines along the screen's edges a box of `size` may slide along, from each corner.
    enum Edge {
        BottomFromLeft,
        LeftUp,
        TopFromLeft,
        LeftDown,
        BottomFromRight,
        RightUp,
        TopFromRight,
        RightDown
    };
    auto run = [&](Edge e, Vec2 size) -> Run {
        float l = m, r = W - size.x - m, t = m, b = H - size.y - m;
        switch (e) {
            case BottomFromLeft:
                return {{l, b}, {8, 0}};
            case LeftUp:
                return {{l, b}, {0, -8}};
            case TopFromLeft:
                return {{l, t}, {8, 0}};
            case LeftDown:
                return {{l, t}, {0, 8}};
            case BottomFromRight:
                return {{r, b}, {-8, 0}};
            case RightUp:
                return {{r, b}, {0, -8}};
            case TopFromRight:
                return {{r, t}, {-8, 0}};
            default:
                return {{r, t}, {0, 8}};
        }
    };
    // The first size (largest first) that has a free place along the edges, in their order; left
    // out (no size) where none has.
    auto place = [&](std::initializer_list<Vec2> sizes, std::initializer_list<Edge> edges, size_t* which) {
        size_t i = 0;
        for (Vec2 size : sizes) {
            for (Edge e : edges)
                if (std::optional<Rect> r = FindPlace(size, {run(e, size)}, taken, W, H)) {
                    taken.push_back(*r);
                    if (which) *which = i;
                    return *r;
                }
            ++i;
        }
        return Rect{};
    };
    Layout out;
    // The fighters by their side of the screen: along the bottom from their corner, up their side,
    // along the top; compact where the full panel finds no room there; then the other side.
    const Vec2 full{kFighterW, kFighterH}, compact{kCompactW, kCompactH};
    auto fighter = [&](std::initializer_list<Edge> own, std::initializer_list<Edge> other) {
        for (auto edges : {own, other})
            for (Vec2 size : {full, compact})
                if (Rect r = place({size}, edges, nullptr); r.w > 0) return r;
        return Rect{};
    };
    if (player)
        out.fighters.push_back(
            fighter({BottomFromLeft, LeftUp, TopFromLeft}, {BottomFromRight, RightUp, TopFromRight}));
    for (size_t i = 0; i < others; ++i)
        out.fighters.push_back(
            fighter({BottomFromRight, RightUp, TopFromRight}, {BottomFromLeft, LeftUp, TopFromLeft}));
    // The legend (with the frame and the time scale above it; those alone where it finds no room):
    // down the right edge, along the top from the right, down the left edge.
    size_t legend = 0;
    out.legend = place({{kLegendW, kLegendH}, {kLegendW, 2 * kLine + 8}},
                       {RightDown, TopFromRight, LeftDown, RightUp, LeftUp}, &legend);
    out.legendRows = out.legend.w > 0 && legend == 0 ? size_t(kVolumeCount) : 0;
    // The input display: down the left edge, along the bottom, along the top; with every row where
    // there is room, fewer where there is not.
    std::vector<Vec2> rows;
    for (size_t n = kInputRows; n >= kMinInputRows; --n) rows.push_back({kInputsW, float(n + 1) * kLine + 8});
    for (size_t n = 0; n < rows.size() && out.inputs.w <= 0; ++n) {
        out.inputs = place({rows[n]}, {LeftDown, BottomFromLeft, TopFromLeft, RightDown}, nullptr);
        if (out.inputs.w > 0) out.inputRows = kInputRows - n;
    }
    return out;
}

void TrainingOverlay::OnEndFrame() {
    // Tried again each frame until a renderer is drawing. Inputs are sampled either way, so the
    // rows also fill without one.
    if (!render_)
        if (auto* r = engine::RenderSystem::Current(); r && r->Drawing()) Attach(*r);
    SampleInputs(HeldControls());
}

void TrainingOverlay::OnShutdown() {
    // Clearing render_ makes a second shutdown harmless, and the ids mean something only while it
    // is set.
    if (render_) {
        render_->RemoveOverlayDrawer(drawer_);
        engine::DebugDraw::RemoveSource(source_);
        render_ = nullptr;
    }
}

void TrainingOverlay::Attach(engine::RenderSystem& render) {
    render_ = &render;
    source_ = engine::DebugDraw::AddSource("training", [this](engine::DebugCanvas& c) { DrawWorld(c); });
    // Above the game's panels, so the HUD never hides it.
    drawer_ = render.AddOverlayDrawer(1 << 20, [this](engine::Canvas& c) {
        // The flag is read at every draw, so switching the overlay on or off needs no new
        // registration.
        if (render_ && render_->DebugOverlay()) DrawScreen(c);
    });
}

void TrainingOverlay::DrawWorld(engine::DebugCanvas& canvas) {
    engine::Physics::ForEachDebugShape([&](const engine::DebugShape& s) {
        Volume v = Classify(s);
        Color c = kVolumes[v].color;
        // Combat volumes get a translucent fill; sensors, bodies and static shapes keep just the
        // outline, so large level geometry does not cover the picture.
        if (v <= kPerfectDodge) {
            std::vector<Vec2> screen;
            for (auto& p : s.outline) screen.push_back(canvas.ToScreen(p));
            canvas.Screen().FillConvexPolygon(screen, WithAlpha(c, 0.3f));
        }
        canvas.Polyline(s.outline, c, true);
    });
    for (const FighterView& f : ViewFighters()) {
        // Above the head, clear of the minions' own bars.
        Vec2 at = canvas.ToScreen(f.position + Vec2{0, 17});
        std::string label = f.state.empty() ? f.name : f.state;
        if (f.telegraph != Telegraph::None) label += std::string("  ") + TelegraphName(f.telegraph);
        // The text width is estimated at 7.5 px a character to centre the label: "Idle  RED" has
        // 9, so it is 67.5 px wide and starts 33.75 px left of the fighter.
        float w = float(label.size()) * 7.5f;
        at.x -= w / 2;
        canvas.Screen().FillRect({at.x - 4, at.y - 2, w + 8, kLine}, kPanel);
        if (canvas.drawText)
            canvas.drawText(at, label,
                            TelegraphColor(f.telegraph) == kDim ? kText : TelegraphColor(f.telegraph));
    }
}

void TrainingOverlay::DrawFighter(engine::Canvas& c, const FighterView& v, const Rect& box) {
    auto text = [this](float tx, float ty, const std::string& s, Color col) {
        render_->DrawOverlayText({tx, ty}, s, col);
    };
    c.FillRect(box, kPanel);
    const float x = box.x + 8, y = box.y + 6, barW = box.w - 16;
    const bool compact = box.w < kFighterW;
    std::string head = v.name + "   " + (v.state.empty() ? std::string("-") : v.state);
    // Compact, the telegraph goes on the first line.
    if (compact && v.telegraph != Telegraph::None) head += std::string("   ") + TelegraphName(v.telegraph);
    text(x, y, head, compact && v.telegraph != Telegraph::None ? TelegraphColor(v.telegraph) : kText);
    const AnimationSO* rec = v.record.get();
    std::string move = rec ? fmt::format("{}  {}  {:.2f} / {:.2f} s", rec->clipName,
                                         rec->animationType == AnimationType::Attack
                                             ? "attack " + std::string(engine::EnumName(rec->atkType))
                                             : std::string("motion"),
                                         v.recordTime, v.recordLength)
                           : std::string("no record");
    text(x, y + kLine, move, kDim);
    float by = y + 2 * kLine + 2;
    float L = std::max(v.recordLength, 1e-3f);
    auto X = [&](float t) { return x + barW * std::clamp(t / L, 0.0f, 1.0f); };
    // The move: startup until the first hit window, the windows, recovery after the last.
    c.FillRect({x, by, barW, 10}, Color{0.25f, 0.27f, 0.32f, 1});
    float firstHit = -1, lastHit = -1;
    for (const MoveWindow& w : v.windows) {
        Color col = w.kind == MoveWindow::Hit ? kVolumes[kHit].color : kVolumes[kPreAttack].color;
        c.FillRect({X(w.start), by, std::max(1.0f, X(w.end) - X(w.start)), 10}, col);
        if (w.kind == MoveWindow::Hit) {
            if (firstHit < 0) firstHit = w.start;
            lastHit = std::max(lastHit, w.end);
        }
    }
    if (firstHit >= 0) {
        c.FillRect({x, by + 10, X(firstHit) - x, 3}, Color{0.6f, 0.8f, 1, 1});
        c.FillRect({X(lastHit), by + 10, x + barW - X(lastHit), 3}, Color{0.5f, 0.5f, 0.6f, 1});
    }
    std::string phase = firstHit < 0              ? ""
                        : v.recordTime < firstHit ? "startup"
                        : v.recordTime < lastHit  ? "active"
                                                  : "recovery";
    // The player's chain: lock-out, buffer and combo windows of the attack playing.
    float cy = by + 16;
    bool chain = !compact && v.isPlayer && rec && rec->animationType == AnimationType::Attack;
    if (chain) {
        float lock = std::min(0.15f, L), next = std::clamp(rec->nextComboTime, lock, L), end = 0.98f * L;
        c.FillRect({x, cy, X(lock) - x, 10}, Color{0.55f, 0.12f, 0.12f, 1});
        c.FillRect({X(lock), cy, X(next) - X(lock), 10}, Color{0.95f, 0.7f, 0.15f, 1});
        c.FillRect({X(next), cy, X(end) - X(next), 10}, Color{0.25f, 0.85f, 0.35f, 1});
        c.FillRect({X(end), cy, x + barW - X(end), 10}, Color{0.4f, 0.4f, 0.45f, 1});
        const char* window = v.recordTime < lock   ? "lock-out"
                             : v.recordTime < next ? "buffer"
                             : v.recordTime < end  ? "combo"
                                                   : "end";
        text(x, cy + 13,
             fmt::format("lock <{:.2f}  buffer <{:.2f}  combo <{:.2f}   [{}]{}", lock, next, end, window,
                         rec->isEndAtk ? "  end of chain" : ""),
             kDim);
    }
    float cursor = X(v.recordTime);
    c.FillRect({cursor - 1, by - 3, 3, chain ? 32.0f : 19.0f}, Color{1, 1, 1, 1});
    float gy = y + 2 * kLine + (chain ? 48 : 22);
    // Compact, the gauges shorten and the numbers keep their room.
    float half = compact ? 145.0f : 230.0f, hpAt = compact ? 78.0f : 110.0f,
          shaQiAt = compact ? 92.0f : 100.0f;
    text(x, gy, fmt::format("HP {:.0f}/{:.0f}", v.hp, v.maxHP), kText);
    Gauge(c, x + hpAt, gy + 5, half - hpAt - 10, v.hp, v.maxHP, Color{0.85f, 0.2f, 0.2f, 1});
    text(x + half, gy, fmt::format("杀气 {:.0f}/{:.0f}", v.shaQi, v.maxShaQi), kText);
    Gauge(c, x + half + shaQiAt, gy + 5, barW - half - shaQiAt, v.shaQi, v.maxShaQi,
          Color{0.95f, 0.75f, 0.2f, 1});
    if (compact) return;
    Color tc = TelegraphColor(v.telegraph);
    c.FillCircle({x + 6, gy + kLine + 9}, 6,
                 v.telegraph == Telegraph::None ? Color{0.3f, 0.3f, 0.3f, 1} : tc);
    text(
        x + 18, gy + kLine,
        fmt::format("telegraph {}{}   {}", TelegraphName(v.telegraph), v.lightShowing ? " (lit)" : "", phase),
        tc);
}

void TrainingOverlay::DrawScreen(engine::Canvas& c) {
    engine::Engine& e = engine::Engine::Get();
    float W = float(render_->Width()), H = float(render_->Height());
    std::vector<FighterView> fighters = ViewFighters();
    bool player =
        std::any_of(fighters.begin(), fighters.end(), [](const FighterView& f) { return f.isPlayer; });
    size_t others = size_t(
        std::count_if(fighters.begin(), fighters.end(), [](const FighterView& f) { return !f.isPlayer; }));
    others = std::min<size_t>(others, 3);
    Layout lay = Arrange(W, H, TakenRects(W, H), player, others);

    // The frame and the time scale, above the legend of the volumes. A box the screen has no room
    // for is left out.
    float lx = lay.legend.x + 8, ly = lay.legend.y + 4;
    if (lay.legend.w > 0) c.FillRect(lay.legend, kPanel);
    render_->DrawOverlayText(
        {lx, ly}, fmt::format("frame {}  {:.2f} ms", e.time.frameCount, e.time.unscaledDeltaTime * 1000),
        kText);
    if (lay.legend.w > 0)
        render_->DrawOverlayText({lx, ly + kLine}, fmt::format("time scale {:.2f}", e.time.timeScale), kText);
    ly += 2 * kLine;
    for (int i = 0; i < int(lay.legendRows); ++i) {
        c.FillRect({lx, ly + i * kLine + 4, 12, 10}, kVolumes[i].color);
        render_->DrawOverlayText({lx + 18, ly + i * kLine}, kVolumes[i].name, kText);
    }
    // The input display.
    float ix = lay.inputs.x + 6, iy = lay.inputs.y + 4;
    if (lay.inputs.w > 0) {
        c.FillRect(lay.inputs, kPanel);
        render_->DrawOverlayText({ix, iy}, "inputs (frames)", kDim);
    }
    for (size_t i = 0; i < rows_.size() && i < lay.inputRows; ++i) {
        const InputRow& r = rows_[i];
        render_->DrawOverlayText({ix, iy + (i + 1) * kLine},
                                 fmt::format("{:>5}  {}", r.frames, r.held.empty() ? "." : r.held),
                                 i == 0 ? kText : kDim);
    }
    // The fighters: the player first, then the others.
    size_t slot = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (const FighterView& f : fighters) {
            if (f.isPlayer != (pass == 0) || slot >= lay.fighters.size()) continue;
            const Rect& r = lay.fighters[slot++];
            if (r.w > 0) DrawFighter(c, f, r);
        }
    c.Flush();
}

}  // namespace game
