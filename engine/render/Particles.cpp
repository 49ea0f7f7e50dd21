/*
 * Emits, moves and draws particles held in one flat vector. Play starts a cycle with its burst,
 * and each late frame runs Simulate, which emits what is due, then ages and moves all particles
 * and removes the expired ones. Submit only reads that state and writes one small polygon per
 * visible particle. Emit is the single place where particles are created, so the maxParticles
 * limit is kept there.
 */
#include "engine/render/Particles.h"

#include <array>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/RenderCodecs.h"

namespace engine {

template <>
struct EnumNames<ParticleShape> {
    static const std::vector<std::pair<const char*, ParticleShape>>& Table() {
        static const std::vector<std::pair<const char*, ParticleShape>> t = {
            {"Square", ParticleShape::Square}, {"Circle", ParticleShape::Circle}};
        return t;
    }
};

void RegisterParticleEmitter(TypeRegistry& types) {
    RegisterComponent<ParticleEmitter>(types, "ParticleEmitter", [](auto& r) {
        r.Field("playOnStart", &ParticleEmitter::playOnStart);
        r.Field("looping", &ParticleEmitter::looping);
        r.Field("duration", &ParticleEmitter::duration);
        r.Field("burstCount", &ParticleEmitter::burstCount);
        r.Field("rateOverTime", &ParticleEmitter::rateOverTime);
        r.Field("startLifetime", &ParticleEmitter::startLifetime);
        r.Field("startSpeed", &ParticleEmitter::startSpeed);
        r.Field("startSize", &ParticleEmitter::startSize);
        r.Field("startColor", &ParticleEmitter::startColor);
        r.Field("spreadAngle", &ParticleEmitter::spreadAngle);
        r.Field("yaw", &ParticleEmitter::yaw);
        r.Field("gravity", &ParticleEmitter::gravity);
        r.Field("sizeOverLifetime", &ParticleEmitter::sizeOverLifetime);
        r.Field("colorOverLifetime", &ParticleEmitter::colorOverLifetime);
        r.Field("maxParticles", &ParticleEmitter::maxParticles);
        r.Field("particleShape", &ParticleEmitter::particleShape);
        DrawableFields(r);
    });
}

float ParticleEmitter::NextRandom() {
    // splitmix64: effects keep their own stream so that they never shift the game's random numbers.
    if (rng_ == 0) rng_ = 0x9E3779B97F4A7C15ull ^ (InstanceId() * 0xBF58476D1CE4E5B9ull);
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the quotient cannot round up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

float ParticleEmitter::RangeOf(Vec2 r) {
    // Equal ends draw no random number, so turning a fixed value into a range shifts the draws
    // after it. Reversed ends are accepted.
    return r.x == r.y ? r.x : Lerp(std::min(r.x, r.y), std::max(r.x, r.y), NextRandom());
}

// Particles still alive from an earlier cycle stay and count toward the limit.
void ParticleEmitter::Play() {
    playing_ = true;
    elapsed_ = 0;
    rateDebt_ = 0;
    Emit(burstCount);
}

void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

// Works whether or not the emitter is playing; particles beyond the limit are silently not made.
void ParticleEmitter::Emit(int count) {
    if (count <= 0) return;
    Node& n = GetNode();
    Vec3 origin = n.WorldPosition();
    float rot = n.WorldRotation() * kDegToRad;
    float yawRad = yaw * kDegToRad;
    // Cone axis: yaw about the vertical axis from "into the screen" (+z), then the node's roll.
    Vec3 axis{std::sin(yawRad), 0, std::cos(yawRad)};
    // At yaw 90 the axis is (1, 0, 0) and this is (0, 0, -1), so the cone opens around +x.
    Vec3 u{std::cos(yawRad), 0, -std::sin(yawRad)};  // perpendicular to the axis in the ground plane
    Vec3 v{0, 1, 0};
    float half = Clamp(spreadAngle, 0, 360) * 0.5f * kDegToRad;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Uniform over the cone's cap: cos θ uniform in [cos half, 1].
        float cosT = 1 - NextRandom() * (1 - std::cos(half));
        // Rounding can push the difference slightly below zero, which would make the root NaN.
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = NextRandom() * 2 * kPi;
        Vec3 d = axis * cosT + u * (sinT * std::cos(phi)) + v * (sinT * std::sin(phi));
        // The roll turns x and y only; depth is unchanged.
        Vec3 dr{d.x * std::cos(rot) - d.y * std::sin(rot), d.x * std::sin(rot) + d.y * std::cos(rot), d.z};
        Particle p;
        p.pos = origin;
        p.vel = dr * RangeOf(startSpeed);
        // The floor keeps the division by life in Submit away from zero.
        p.life = std::max(1e-3f, RangeOf(startLifetime));
        p.size = RangeOf(startSize);
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0) return;
    if (playing_) {
        elapsed_ += dt;
        // Carries fractions between frames: 30 per second over 0.05 s is 1.5, so one particle is
        // emitted and 0.5 stays owed.
        rateDebt_ += rateOverTime * dt;
        // No more than the emitter can hold: a huge rate must not overflow the count.
        int n = SaturatingInt(rateDebt_, 0, std::max(maxParticles, 0));
        // At the limit the remainder is dropped, so no backlog builds up.
        rateDebt_ = n >= maxParticles ? 0 : rateDebt_ - n;
        Emit(n);
        if (elapsed_ >= duration) {
            if (looping && duration > 0) {
                // With a duration of 1 and 2.3 elapsed, 0.3 carries over. A long step that spans
                // several cycles still fires one burst. The test for a positive duration keeps
                // fmod from dividing by zero.
                elapsed_ = std::fmod(elapsed_, duration);
                Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so gravity already counts in this step. Particles
        // emitted above take the full step too.
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleEmitter::OnStart() {
    if (playOnStart) Play();
}

void ParticleEmitter::OnLateFrame() {
    // Uses the engine's frame time, so emission and motion stop when that is zero.
    Simulate(Engine::Get().time.deltaTime);
}

void ParticleEmitter::Submit(DrawList& out) {
    if (particles_.empty()) return;
    const int seg = particleShape == ParticleShape::Circle ? 10 : 4;
    // The corners of one particle about its centre, unit size; written straight into the list.
    static const auto circle = [] {
        std::array<Vec2, 10> c{};
        for (int i = 0; i < 10; ++i) c[i] = {std::cos(2 * kPi * i / 10), std::sin(2 * kPi * i / 10)};
        return c;
    }();
    static const std::array<Vec2, 4> square = {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}};
    // Both tables outlive the call, so the pointer stays valid.
    const Vec2* corners = seg == 10 ? circle.data() : square.data();
    out.vertices.reserve(out.vertices.size() + particles_.size() * seg);
    out.indices.reserve(out.indices.size() + particles_.size() * (seg - 2) * 3);
    for (auto& p : particles_) {
        float t = Clamp01(p.age / p.life);
        // Corners lie up to one unit from the centre along each axis, so half the size makes a
        // square of size 1 one unit wide. A size curve at or below zero hides the particle without
        // ending it.
        float s = p.size * sizeOverLifetime.Evaluate(t) * 0.5f;
        if (s <= 0) continue;
        Color c = startColor * colorOverLifetime.Evaluate(t);
        Vec2 q = p.pos.xy();
        int base = static_cast<int>(out.vertices.size());
        for (int i = 0; i < seg; ++i) out.vertices.push_back({q + corners[i] * s, c, {}});
        // A fan again: two triangles for a square, eight for a circle, matching the space reserved
        // above.
        for (int i = 1; i + 1 < seg; ++i)
            out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
    }
}

}  // namespace engine
