#include "game/Scripts/General/HitLog.h"

#include "engine/core/Engine.h"

namespace game {

void HitLog::Landed(const std::string& attacker, const std::string& receiver, const AtkInfo& info,
                    const std::function<void()>& deliver) {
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
