/*
 * Once per frame, OnEndFrame hooks the overlay to the renderer if that has not happened yet, then
 * records the held controls. Attach registers two callbacks: DrawWorld outlines the physics
 * volumes and labels the fighters where they stand, and DrawScreen paints the timing line, legend,
 * input rows and fighter panels. Both ask ViewFighters for a fresh list, so what is kept between
 * frames is the input rows, the renderer pointer and the two registration ids. Those ids must stay
 * valid until OnShutdown, which removes callbacks that capture this object.
 */
#include "game/Scripts/Training/TrainingOverlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Canvas.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Render.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/Parry.h"
#include "game/Scripts/Manager/InputManager.h"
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

// The point (x, y) is where the first text row starts; the panel reaches 8 px left of it and 6 px
// above.
void TrainingOverlay::DrawFighter(engine::Canvas& c, const FighterView& v, float x, float y) {
    auto text = [this](float tx, float ty, const std::string& s, Color col) {
        render_->DrawOverlayText({tx, ty}, s, col);
    };
    // The height is fixed for the taller layout: with the chain strip the last row starts at y +
    // 102, and the panel ends at y + 126.
    c.FillRect({x - 8, y - 6, kBarW + 16, 132}, kPanel);
    std::string head = v.name + "   " + (v.state.empty() ? std::string("-") : v.state);
    text(x, y, head, kText);
    const AnimationSO* rec = v.record.get();
    std::string move = rec ? fmt::format("{}  {}  {:.2f} / {:.2f} s", rec->clipName,
                                         rec->animationType == AnimationType::Attack
                                             ? "attack " + std::string(engine::EnumName(rec->atkType))
                                             : std::string("motion"),
                                         v.recordTime, v.recordLength)
                           : std::string("no record");
    text(x, y + kLine, move, kDim);
    float by = y + 2 * kLine + 2;
    // A missing or zero-length clip would otherwise divide by zero in X.
    float L = std::max(v.recordLength, 1e-3f);
    // Seconds to pixels, held within the bar: 0.5 s of a 2 s clip lands 105 px from its left end.
    auto X = [&](float t) { return x + kBarW * std::clamp(t / L, 0.0f, 1.0f); };
    // The move: startup until the first hit window, the windows, recovery after the last.
    c.FillRect({x, by, kBarW, 10}, Color{0.25f, 0.27f, 0.32f, 1});
    // Negative means no hit window was found; a window starting at 0 still counts.
    float firstHit = -1, lastHit = -1;
    for (const MoveWindow& w : v.windows) {
        Color col = w.kind == MoveWindow::Hit ? kVolumes[kHit].color : kVolumes[kPreAttack].color;
        // At least one pixel, so a very short window stays visible.
        c.FillRect({X(w.start), by, std::max(1.0f, X(w.end) - X(w.start)), 10}, col);
        if (w.kind == MoveWindow::Hit) {
            if (firstHit < 0) firstHit = w.start;
            lastHit = std::max(lastHit, w.end);
        }
    }
    if (firstHit >= 0) {
        c.FillRect({x, by + 10, X(firstHit) - x, 3}, Color{0.6f, 0.8f, 1, 1});
        c.FillRect({X(lastHit), by + 10, x + kBarW - X(lastHit), 3}, Color{0.5f, 0.5f, 0.6f, 1});
    }
    // Gaps between hits count as active. With hits at 0.2 to 0.3 and 0.5 to 0.6, startup lasts
    // until 0.2, 0.4 reads as active, and recovery begins at 0.6.
    std::string phase = firstHit < 0              ? ""
                        : v.recordTime < firstHit ? "startup"
                        : v.recordTime < lastHit  ? "active"
                                                  : "recovery";
    // The player's chain: lock-out, buffer and combo windows of the attack playing.
    float cy = by + 16;
    bool chain = v.isPlayer && rec && rec->animationType == AnimationType::Attack;
    if (chain) {
        // The lock is capped at the clip length first, so the clamp's bounds stay in order. For a
        // 1 s clip with nextComboTime 0.4, lock-out ends at 0.15, buffer at 0.4 and combo at 0.98;
        // a nextComboTime under 0.15 leaves no buffer.
        float lock = std::min(0.15f, L), next = std::clamp(rec->nextComboTime, lock, L), end = 0.98f * L;
        c.FillRect({x, cy, X(lock) - x, 10}, Color{0.55f, 0.12f, 0.12f, 1});
        c.FillRect({X(lock), cy, X(next) - X(lock), 10}, Color{0.95f, 0.7f, 0.15f, 1});
        c.FillRect({X(next), cy, X(end) - X(next), 10}, Color{0.25f, 0.85f, 0.35f, 1});
        c.FillRect({X(end), cy, x + kBarW - X(end), 10}, Color{0.4f, 0.4f, 0.45f, 1});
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
    // The cursor is taller with a chain, so that it crosses both strips.
    c.FillRect({cursor - 1, by - 3, 3, chain ? 32.0f : 19.0f}, Color{1, 1, 1, 1});
    // The gauges move down 26 px when the chain strip and its caption are there.
    float gy = y + 2 * kLine + (chain ? 48 : 22);
    text(x, gy, fmt::format("HP {:.0f}/{:.0f}", v.hp, v.maxHP), kText);
    Gauge(c, x + 110, gy + 5, 110, v.hp, v.maxHP, Color{0.85f, 0.2f, 0.2f, 1});
    text(x + 230, gy, fmt::format("杀气 {:.0f}/{:.0f}", v.shaQi, v.maxShaQi), kText);
    Gauge(c, x + 330, gy + 5, 90, v.shaQi, v.maxShaQi, Color{0.95f, 0.75f, 0.2f, 1});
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
    // Frame and time, on the row of the renderer's own timing line (which shows the draw time), so
    // neither covers the HUD below.
    std::string timing = fmt::format("frame {}  dt {:.2f} ms  time scale {:.2f}", e.time.frameCount,
                                     e.time.unscaledDeltaTime * 1000, e.time.timeScale);
    c.FillRect({368, 4, 310, 22}, kPanel);
    render_->DrawOverlayText({374, 7}, timing, kText);
    // Legend of the volumes, top right.
    float lx = W - 150, ly = 8;
    c.FillRect({lx - 8, ly - 4, 150, float(kVolumeCount) * kLine + 8}, kPanel);
    for (int i = 0; i < kVolumeCount; ++i) {
        c.FillRect({lx, ly + i * kLine + 4, 12, 10}, kVolumes[i].color);
        render_->DrawOverlayText({lx + 18, ly + i * kLine}, kVolumes[i].name, kText);
    }
    // The input display, left.
    float ix = 10, iy = 180;
    c.FillRect({ix - 6, iy - 4, 190, (kInputRows + 1) * kLine + 8}, kPanel);
    render_->DrawOverlayText({ix, iy}, "inputs (frames)", kDim);
    // The newest row is on top and brighter than the rest.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const InputRow& r = rows_[i];
        render_->DrawOverlayText({ix, iy + (i + 1) * kLine},
                                 fmt::format("{:>5}  {}", r.frames, r.held.empty() ? "." : r.held),
                                 i == 0 ? kText : kDim);
    }
    // The fighters along the bottom: the player left, the others from the right.
    std::vector<FighterView> fighters = ViewFighters();
    // Panels end 126 px below this, which leaves 14 px to the screen's bottom edge.
    float py = H - 140;
    float px = 14, ox = W - kBarW - 14;
    for (const FighterView& f : fighters) {
        if (f.isPlayer) {
            DrawFighter(c, f, px, py);
        } else {
            DrawFighter(c, f, ox, py);
            // Each step is the 132 px panel plus a 14 px gap. On a 720 px high screen the panels
            // start at 580, 434, 288 and 142, and the fifth is dropped.
            py -= 146;
            // This ends the whole loop, so the player has to come before the others in the list,
            // as ViewFighters promises.
            if (py < 60) break;
        }
    }
    c.Flush();
}

}  // namespace game
