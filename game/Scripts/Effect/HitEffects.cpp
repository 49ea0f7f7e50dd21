/*
 * Builds five particle emitters once, then turns the contacts that the hit log holds for the frame
 * into bursts from them. OnLateFrame splits contacts into parries and landed blows, while the
 * dodge flash and the break rumble arrive through EventCenter, which is listened to only while the
 * component is enabled. Contacts share the emitters, so each burst first moves its emitter to the
 * contact. Rumble is sent before the settings are tested, so switching the visuals off leaves it
 * working.
 */
#include "game/Scripts/Effect/HitEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Particles.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Utility/ComponentFinder.h"

namespace game {

namespace {

void Rumble(float low, float high, float seconds) {
    if (auto* input = engine::InputSystem::Find()) input->RumbleGamepads(low, high, seconds);
}

// The alpha keys go from 1 to 0.7 over the first 60% of a lifetime and reach 0 at its end, so
// particles stay readable for a while and then vanish without popping.
engine::Gradient Fade(engine::Color from, engine::Color to) {
    return engine::Gradient({{0, from}, {1, to}}, {{0, 1}, {0.6f, 0.7f}, {1, 0}});
}

}  // namespace

void RegisterHitEffects(engine::TypeRegistry& types) {
    engine::RegisterComponent<HitEffects>(types, "HitEffects", [](auto& r) {
        r.Field("sparksPerDamage", &HitEffects::sparksPerDamage);
        r.Field("minSparks", &HitEffects::minSparks);
        r.Field("maxSparks", &HitEffects::maxSparks);
        r.Field("inkPerDamage", &HitEffects::inkPerDamage);
        r.Field("maxInk", &HitEffects::maxInk);
        r.Field("flashSize", &HitEffects::flashSize);
    });
}

engine::ParticleEmitter* HitEffects::MakeEmitter(const std::string& name) {
    engine::Node* n = GetNode().CreateChild(name);
    auto* e = n->AddComponent<engine::ParticleEmitter>();
    // Light of their own: drawn over the fighters, never darkened by the light map.
    e->material = "Sprites/Unlit";
    e->sortingLayer = "Effect";
    // A default only: OnCreate gives ink 21, sparks 22 and flashes 23, which keeps the three kinds
    // in a fixed order.
    e->orderInLayer = 20;
    e->particleShape = engine::ParticleShape::Circle;
    return e;
}

void HitEffects::OnCreate() {
    sparks = MakeEmitter("Sparks");
    sparks->startLifetime = {0.15f, 0.35f};
    sparks->startSpeed = {40, 110};
    sparks->startSize = {0.6f, 1.4f};
    sparks->spreadAngle = 80;
    sparks->gravity = 120;
    sparks->sizeOverLifetime = engine::Curve::Line(0, 1, 1, 0.2f);
    sparks->colorOverLifetime = Fade({1, 0.97f, 0.85f, 1}, {1, 0.45f, 0.1f, 1});
    sparks->orderInLayer = 22;

    ink = MakeEmitter("Ink");
    ink->startLifetime = {0.25f, 0.45f};
    ink->startSpeed = {12, 30};
    ink->startSize = {1.4f, 3.4f};
    ink->spreadAngle = 110;
    ink->gravity = 70;
    ink->startColor = {0.06f, 0.04f, 0.07f, 0.9f};
    ink->sizeOverLifetime = engine::Curve::Line(0, 0.6f, 1, 1.2f);
    // White at both ends leaves this gradient nothing but the alpha fade; the dark tint is set
    // through startColor.
    ink->colorOverLifetime = Fade({1, 1, 1, 1}, {1, 1, 1, 1});
    ink->orderInLayer = 21;

    // A flash is one motionless particle with a fixed lifetime, whose size curve runs from 0.5 to
    // 1.5: the default flashSize of 7 swells from 3.5 to 10.5. flashSize is read only here, so
    // changing it after OnCreate has no effect.
    auto flash = [&](const char* name, engine::Color c) {
        engine::ParticleEmitter* e = MakeEmitter(name);
        e->startLifetime = {0.14f, 0.14f};
        e->startSpeed = {0, 0};
        e->startSize = {flashSize, flashSize};
        e->startColor = c;
        e->sizeOverLifetime = engine::Curve::Line(0, 0.5f, 1, 1.5f);
        e->colorOverLifetime = Fade({1, 1, 1, 1}, {1, 1, 1, 1});
        e->orderInLayer = 23;
        return e;
    };
    whiteFlash = flash("WhiteFlash", {1, 1, 0.96f, 0.95f});
    blueFlash = flash("BlueFlash", {0.45f, 0.75f, 1, 0.95f});
    redFlash = flash("RedFlash", {1, 0.2f, 0.15f, 0.95f});
}

void HitEffects::OnEnable() {
    EventCenter& events = EventCenter::Instance();
    events.AddEventListener(Events::PerfectDodge,
                            engine::Callback<void()>::Bind(this, &HitEffects::PerfectDodgeFlash));
    events.AddEventListener(Events::EnemyShaQiBreak,
                            engine::Callback<void()>::Bind(this, &HitEffects::ShaQiBreak));
}

void HitEffects::OnDisable() {
    // At teardown the event center may already be gone, and then there is nothing left to
    // unsubscribe from.
    if (!EventCenter::Exists()) return;
    EventCenter& events = EventCenter::Instance();
    // These bindings must name the same object and methods as those in OnEnable; change both
    // places together.
    events.RemoveEventListener(Events::PerfectDodge,
                               engine::Callback<void()>::Bind(this, &HitEffects::PerfectDodgeFlash));
    events.RemoveEventListener(Events::EnemyShaQiBreak,
                               engine::Callback<void()>::Bind(this, &HitEffects::ShaQiBreak));
}

Player* HitEffects::OwnPlayer() const {
    return ComponentFinder::FindInParent<Player>(&GetNode());
}

void HitEffects::OnLateFrame() {
    if (!HitLog::Exists()) return;
    Player* player = OwnPlayer();
    // Contacts identify fighters by node name, so the player's own hits are found by comparing
    // names. With no player above this node the effects still play, but no contact causes a
    // rumble.
    const std::string* self = player ? &player->GetNode().Name() : nullptr;
    for (const HitLog::Hit& h : HitLog::Instance().ThisFrame()) {
        bool onPlayer = self && h.receiver == *self;
        if (h.parried)
            ParryFlash(h.point, h.perfect, onPlayer);
        else
            HitLanded(h.point, h.damage, h.hitedDir, onPlayer);
    }
}

void HitEffects::EmitAt(engine::ParticleEmitter& e, engine::Vec3 at, int count) {
    // A count of zero or less returns before the node is moved.
    if (count <= 0) return;
    e.GetNode().SetWorldPosition(at);
    e.Emit(count);
}

void HitEffects::HitLanded(engine::Vec3 at, int damage, int hitedDir, bool onPlayer) {
    if (onPlayer) Rumble(0.55f, 0.35f, 0.15f);
    if (!SettingManager::openStickEffect) return;
    // Away from the attacker: a blow from the receiver's right throws sparks to the left.
    float yaw = hitedDir > 0 ? -90.0f : hitedDir < 0 ? 90.0f : 0.0f;
    // Negative damage counts as zero. With the defaults, damage 20 gives 5 + 10 = 15 sparks and 1
    // + 4 = 5 ink particles, and sparks stay at 40 from damage 70 up. The std::max around each cap
    // keeps the upper bound of std::clamp from falling below 0, which would be undefined
    // behaviour.
    float d = static_cast<float>(std::max(damage, 0));
    if (sparks) {
        sparks->yaw = yaw;
        sparks->startColor = {1, 1, 1, 1};
        EmitAt(*sparks, at,
               std::clamp(minSparks + static_cast<int>(d * sparksPerDamage), 0, std::max(0, maxSparks)));
    }
    if (ink) {
        ink->yaw = yaw;
        // Ink only where the blow hurts.
        if (damage > 0)
            EmitAt(*ink, at, std::clamp(1 + static_cast<int>(d * inkPerDamage), 0, std::max(0, maxInk)));
    }
}

void HitEffects::ParryFlash(engine::Vec3 at, bool perfect, bool byPlayer) {
    if (byPlayer) Rumble(0.25f, 0.6f, 0.1f);
    if (!SettingManager::openBlurEffect) return;
    engine::ParticleEmitter* e = perfect ? blueFlash.Get() : whiteFlash.Get();
    if (e) EmitAt(*e, at, 1);
}

void HitEffects::PerfectDodgeFlash() {
    if (!SettingManager::openBlurEffect || !redFlash) return;
    Player* player = OwnPlayer();
    // The flash belongs on the fighter's position; this node's own position serves only when no
    // player is found above it.
    EmitAt(*redFlash, player ? player->GetNode().WorldPosition() : GetNode().WorldPosition(), 1);
}

void HitEffects::ShaQiBreak() {
    Rumble(0.8f, 0.8f, 0.3f);
}

}  // namespace game
