#include "game/Scripts/General/HitLog.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Shape.h"

namespace game {

void HitLog::Landed(const std::string& attacker, const std::string& receiver, const AtkInfo& info,
                    const std::function<void()>& deliver) {
    Landed(attacker, receiver, info, engine::Vec3{}, deliver);
}

engine::Vec3 HitLog::ContactPoint(const engine::Shape& a, const engine::Shape& b) {
    engine::Bounds ba = a.GetBounds(), bb = b.GetBounds();
    engine::Vec3 lo = ba.Min(), hi = ba.Max(), lo2 = bb.Min(), hi2 = bb.Max();
    auto mid = [](float l1, float h1, float l2, float h2) {
        float l = std::max(l1, l2), h = std::min(h1, h2);
        // Boxes that only touch (or miss) meet halfway between their centres.
        return l <= h ? (l + h) * 0.5f : (l1 + h1 + l2 + h2) * 0.25f;
    };
    return {mid(lo.x, hi.x, lo2.x, hi2.x), mid(lo.y, hi.y, lo2.y, hi2.y), 0};
}

void HitLog::Landed(const std::string& attacker, const std::string& receiver, const AtkInfo& info,
                    engine::Vec3 point, const std::function<void()>& deliver) {
    uint64_t frame = engine::Time::FrameCount();
    // Only this frame's contacts are ever read: older ones go, so the list stays short.
    std::erase_if(hits_, [frame](const Hit& h) { return h.frame != frame; });
    Hit hit;
    hit.frame = frame;
    hit.attacker = attacker;
    hit.receiver = receiver;
    hit.damage = info.damage;
    hit.impulse = info.impulse;
    hit.hitedDir = info.hitedDir;
    hit.point = point;
    // A receiver may land a hit of its own while taking this one; each report goes to the
    // innermost contact.
    Hit* outer = open_;
    open_ = &hit;
    if (deliver) deliver();
    open_ = outer;
    hits_.push_back(std::move(hit));
}

void HitLog::NoteParried(bool perfect) {
    if (!open_) return;
    open_->parried = true;
    open_->perfect = perfect;
}

void HitLog::NoteBreak() {
    if (open_) open_->broke = true;
}

std::vector<HitLog::Hit> HitLog::ThisFrame() const {
    std::vector<Hit> out;
    uint64_t frame = engine::Time::FrameCount();
    for (const Hit& h : hits_)
        if (h.frame == frame) out.push_back(h);
    return out;
}

}  // namespace game
