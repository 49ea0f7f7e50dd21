#pragma once
// What a blow looks and feels like where it lands: sparks and a short ink splash, more for more
// damage; a flash where a parry meets a blow (white, blue for a perfect parry); a red flash on a
// perfect dodge; a brief gamepad rumble on a hit the player takes, a parry and a ShaQi break.
// Sparks and ink follow the speed-line switch, the flashes the blur switch; both are read at every
// blow. It sits below the player and reads the frame's contacts from the hit log.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleEmitter;
}

namespace game {

class Player;

class HitEffects : public engine::Component {
public:
    float sparksPerDamage = 0.5f;
    int minSparks = 5;
    int maxSparks = 40;
    float inkPerDamage = 0.2f;
    int maxInk = 14;
    float flashSize = 7;

    engine::Ref<engine::ParticleEmitter> sparks, ink, whiteFlash, blueFlash, redFlash;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    void HitLanded(engine::Vec3 at, int damage, int hitedDir, bool onPlayer);
    void ParryFlash(engine::Vec3 at, bool perfect, bool byPlayer);
    void PerfectDodgeFlash();
    void ShaQiBreak();

private:
    engine::ParticleEmitter* MakeEmitter(const std::string& name);
    static void EmitAt(engine::ParticleEmitter& e, engine::Vec3 at, int count);
    Player* OwnPlayer() const;
};

}  // namespace game
