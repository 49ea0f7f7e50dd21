/*
 * Takes a snapshot of the active characters for the bot to judge: place, facing, gauges, the move
 * being played and its warning colour. ViewFighters gathers characters from the loaded scenes and
 * the persistent one, then fills a view for each that is enabled and active. WindowsOf turns the
 * move's clip into timed warning and hit windows, and TelegraphOfColor sorts a light's colour into
 * red, blue or neither. Times in the windows and recordTime are both seconds into the clip, so
 * callers can compare them directly.
 */
#include "game/Scripts/Training/FighterView.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Clip.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Light2D.h"
#include "game/Scripts/General/Character.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game {

namespace {

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The last part of a bone path.
std::string LeafOf(const std::string& bone) {
    // Matching uses the last part alone, so a parent's name has no say: "HitRoot/Arm" gives "Arm".
    // A path without a slash comes back whole.
    auto slash = bone.rfind('/');
    return slash == std::string::npos ? bone : bone.substr(slash + 1);
}

// Accepts a null scene and keeps a character that turns up twice as one entry, in the order found.
void Collect(engine::Scene* scene, std::vector<Character*>& out) {
    if (!scene) return;
    for (Character* c : scene->FindAll<Character>())
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
}

}  // namespace

Telegraph TelegraphOfColor(engine::Color c) {
    // One channel must clearly lead: white (1, 1, 1) passes neither test, (0.9, 0.2, 0.2) is red
    // since 0.9 exceeds 0.3, and (0.6, 0.3, 0.9) is blue since 0.9 exceeds 0.78. Green isn't
    // weighed for blue, so cyan reads as blue too.
    if (c.r > 0.5f && c.r > c.b * 1.5f && c.r > c.g * 1.5f) return Telegraph::Red;
    if (c.b > 0.5f && c.b > c.r * 1.3f) return Telegraph::Blue;
    return Telegraph::None;
}

std::vector<MoveWindow> WindowsOf(const AnimationSO& record) {
    std::vector<MoveWindow> out;
    if (!record.animationClip) return out;
    for (const engine::ActivationWindow& w : record.animationClip->ActivationWindows()) {
        std::string leaf = LeafOf(w.bone);
        // PreAttack may stand anywhere in the name and is tested first, so "PreAttackHit" is a
        // warning window. Hit must come last: "HitBox" gives no window.
        if (leaf.find("PreAttack") != std::string::npos)
            out.push_back({MoveWindow::PreAttack, w.start, w.end});
        else if (EndsWith(leaf, "Hit"))
            out.push_back({MoveWindow::Hit, w.start, w.end});
    }
    // BotBrain takes the first window that has not closed yet, which is the earliest one only if
    // they are in order of start.
    std::sort(out.begin(), out.end(),
              [](const MoveWindow& a, const MoveWindow& b) { return a.start < b.start; });
    return out;
}

std::vector<FighterView> ViewFighters() {
    std::vector<FighterView> views;
    engine::Engine* e = engine::Engine::Current();
    if (!e) return views;
    std::vector<Character*> fighters;
    for (auto& s : e->Scenes().Loaded()) Collect(s.get(), fighters);
    Collect(e->Scenes().Persistent(), fighters);
    for (Character* c : fighters) {
        if (!c->Enabled() || !c->GetNode().ActiveInHierarchy()) continue;
        FighterView v;
        v.character = c;
        v.isPlayer = dynamic_cast<Player*>(c) != nullptr;
        v.name = c->GetNode().Name();
        v.state = c->StateName();
        engine::Vec3 p = c->GetNode().WorldPosition();
        v.position = {p.x, p.y};
        v.facing = c->GetNode().LocalScale().x < 0 ? -1 : 1;
        v.hp = c->currentHP;
        v.maxHP = c->maxHP;
        auto [sq, msq] = c->ShaQiGauge();
        v.shaQi = sq;
        v.maxShaQi = msq;
        if (auto* anim = c->GetNode().FindInChildren<AnimationManagement>()) {
            v.record = anim->currentAnimationSO;
            const engine::AnimationStateInfo& info = anim->stateInfo;
            if (v.record && v.record->animationClip) {
                v.recordLength = v.record->animationClip->length;
                if (anim->IsCurrentClip() && info.length > 0) {
                    // Turns normalized time into seconds. With a length of 0.8, a looping clip at
                    // 2.25 gives 0.25 and so 0.2 seconds; a clip that plays once and stands at 1.3
                    // is held at its end, 0.8 seconds.
                    float n = info.normalizedTime;
                    if (info.loop || n < 1)
                        n -= std::floor(n);
                    else
                        n = 1;
                    v.recordTime = n * info.length;
                }
                v.windows = WindowsOf(*v.record);
            }
        }
        if (!v.isPlayer) {
            for (engine::Light2D* l : c->GetNode().FindAllInChildren<engine::Light2D>()) {
                engine::Color em = l->Emitted();
                // A light that gives off almost nothing is no warning, whatever its set colour. Of
                // several coloured lights, the last one found decides.
                if (em.r + em.g + em.b < 0.05f) continue;
                Telegraph t = TelegraphOfColor(l->GetColor());
                if (t != Telegraph::None) {
                    v.telegraph = t;
                    v.lightShowing = true;
                }
            }
            // With no coloured light showing, the attack's own type supplies the colour;
            // lightShowing is not set here, which tells the two cases apart.
            if (v.telegraph == Telegraph::None && v.Attacking()) {
                if (v.record->atkType == AttackType::Blue) v.telegraph = Telegraph::Blue;
                if (v.record->atkType == AttackType::Red) v.telegraph = Telegraph::Red;
            }
        }
        views.push_back(std::move(v));
    }
    // AutoPlayer::Look relies on the player being first. The stable sort leaves the others in the
    // order they were found.
    std::stable_sort(views.begin(), views.end(),
                     [](const FighterView& a, const FighterView& b) { return a.isPlayer && !b.isPlayer; });
    return views;
}

}  // namespace game
