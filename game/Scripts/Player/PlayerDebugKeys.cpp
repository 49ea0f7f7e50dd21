/*
 * Turns four function keys into blows on the first player found. OnPlatformEvents compares each
 * key with its state from the previous call, so a held key acts once, and hands the record built
 * by DebugParry or DebugHit straight to ParrySuccess or TakeDamage.
 */
#include "game/Scripts/Player/PlayerDebugKeys.h"

#include "engine/input/InputSystem.h"
#include "game/Scripts/Player/Player.h"

namespace game {

AtkInfo PlayerDebugKeys::DebugHit(const Player& player, bool fromBehind) {
    AtkInfo hit;
    hit.attackType = AttackType::Light;
    hit.hitWeaponType = HitWeaponType::Blade;
    hit.damage = 10;
    hit.impulse = 10;
    hit.repel = 60;
    // From the front the product with faceDir is 1, which TakeDamage answers with the back recoil
    // and a push of -60; from behind it is -1, giving the front recoil and +60.
    hit.hitedDir = fromBehind ? -player.faceDir : player.faceDir;
    hit.cameraShakeMagnitude = 0.7f;
    hit.cameraShakeDirection = {static_cast<float>(-hit.hitedDir), 0};  // the attacker faces the player
    return hit;
}

AtkInfo PlayerDebugKeys::DebugParry(const Player& player, AttackType type, ParryDir parryDir) {
    AtkInfo blow;
    blow.attackType = type;
    blow.impulse = type == AttackType::Heavy ? 15 : 10;
    // ParrySuccess subtracts 1 again to index its answers, so the first side has to be sent as 1.
    blow.parryDir = static_cast<int32_t>(parryDir) + 1;
    blow.cameraShakeMagnitude = 0.05f;
    blow.cameraShakeDirection = {static_cast<float>(-player.faceDir), 0};  // the attacker faces the player
    return blow;
}

void PlayerDebugKeys::OnPlatformEvents() {
    auto* input = engine::InputSystem::Find();
    if (!input) return;
    bool f7 = input->Keyboard().IsDown("f7");
    bool f8 = input->Keyboard().IsDown("f8");
    bool light = f7 && !f7Down_, blue = f8 && !f8Down_;
    f7Down_ = f7;
    f8Down_ = f8;
    if (light || blue) {
        if (Player* player = engine::Engine::Get().FindFirst<Player>()) {
            auto dir = static_cast<ParryDir>(nextParryDir_);
            // Moves on even when the player is not guarding and ParrySuccess ignores the blow;
            // after 4 it returns to 0.
            nextParryDir_ = (nextParryDir_ + 1) % 5;
            player->ParrySuccess(DebugParry(*player, blue ? AttackType::Blue : AttackType::Light, dir));
        }
    }
    bool f9 = input->Keyboard().IsDown("f9");
    bool f10 = input->Keyboard().IsDown("f10");
    bool hitFront = f9 && !f9Down_, hitBack = f10 && !f10Down_;
    f9Down_ = f9;
    f10Down_ = f10;
    if (!hitFront && !hitBack) return;
    Player* player = engine::Engine::Get().FindFirst<Player>();
    // Like a hit volume, the keys skip an invulnerable player.
    if (!player || player->IsInvulnerable()) return;
    player->TakeDamage(DebugHit(*player, hitBack));
}

}  // namespace game
