#pragma once
// A small particle emitter: bursts and a rate, lifetime, speed, a spread cone about a direction given
// by a yaw angle about the vertical axis (90 emits toward +x, −90 toward −x, 0 into the screen),
// size and colour over life, and gravity. Particles live in world space and step with game time.
#include <vector>

#include "engine/core/Curve.h"
#include "engine/render/Drawable.h"
#include "engine/render/Gradient.h"

namespace engine {

enum class ParticleShape { Square, Circle };

class ParticleEmitter : public Drawable {
public:
    bool playOnStart = false;
    bool looping = false;
    float duration = 1;  // one cycle; bursts fire at the start of each
    int burstCount = 0;
    float rateOverTime = 0;    // particles per second while playing
    Vec2 startLifetime{1, 1};  // random in [x, y]
    Vec2 startSpeed{5, 5};
    Vec2 startSize{0.2f, 0.2f};
    Color startColor;
    float spreadAngle = 30;  // full cone angle, degrees
    float yaw = 90;          // degrees about the vertical axis
    float gravity = 0;       // world units per second², downward
    Curve sizeOverLifetime = Curve::Constant(1);
    Gradient colorOverLifetime;
    int maxParticles = 1000;
    ParticleShape particleShape = ParticleShape::Square;

    void Play();                    // restarts the cycle (and its burst)
    void Stop(bool clear = false);  // stops emitting; live particles finish unless cleared
    void Clear() { particles_.clear(); }
    void Emit(int count);  // that many at once
    bool IsPlaying() const { return playing_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // Advances the emitter (the frame does it with scaled time after the late step).
    void Simulate(float dt);

    void OnStart() override;
    void OnLateFrame() override;
    void Submit(DrawList& out) override;

    struct Particle {
        Vec3 pos, vel;
        float age = 0, life = 1, size = 1;
    };
    const std::vector<Particle>& Particles() const { return particles_; }

private:
    float NextRandom();  // [0, 1)
    float RangeOf(Vec2 range);
    uint64_t rng_ = 0;
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0;
    float rateDebt_ = 0;
};

}  // namespace engine
