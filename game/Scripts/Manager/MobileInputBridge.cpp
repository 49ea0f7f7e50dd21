/*
 * Turns touch button presses and releases into player calls and a horizontal move value. Presses
 * pass the blockOperate check first, then either set currentMove, which
 * InputManager::ReadMoveInput adds in, or call the player found in OnEnable. Releases skip that
 * check.
 */
#include "game/Scripts/Manager/MobileInputBridge.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Player/Player.h"

namespace game {

void RegisterMobileInputBridge(engine::TypeRegistry& types) {
    engine::RegisterComponent<MobileInputBridge>(types, "MobileInputBridge", [](auto&) {});
}

void MobileInputBridge::OnEnable() {
    // Looked up once: a player made later is only seen when the bridge is enabled again.
    player = engine::Engine::Get().FindFirst<Player>();
}

void MobileInputBridge::OnDisable() {
    player = nullptr;
}

void MobileInputBridge::BlockMobileOperate() {
    // Drops what is held at the moment of blocking: movement stops and the guard is lowered.
    // Unblocking restores neither, so a direction still held needs a new press.
    currentMove.x = 0;
    if (player) player->ParryCancel();
    blockOperate = true;
}

void MobileInputBridge::UnblockMobileOperate() {
    blockOperate = false;
}

void MobileInputBridge::OnButtonDown(PlayerInput playerInput) {
    if (blockOperate) return;
    switch (playerInput) {
        case PlayerInput::MoveLeft:
            currentMove.x = -1;
            return;
        case PlayerInput::MoveRight:
            currentMove.x = 1;
            return;
        default:
            break;
    }
    // Movement was handled above because it needs no player; the remaining buttons do nothing
    // without one.
    Player* p = player.Get();
    if (!p) return;
    switch (playerInput) {
        case PlayerInput::LightAttack:
            p->StartAttack(AttackType::Light);
            break;
        case PlayerInput::HeavyAttack:
            p->StartAttack(AttackType::Heavy);
            break;
        case PlayerInput::Parry:
            p->ParryStart();
            break;
        case PlayerInput::Jump:
            p->Jump();
            break;
        case PlayerInput::Dodge:
            p->Dodge();
            break;
        case PlayerInput::Medicine:
            p->Medicine();
            break;
        case PlayerInput::SwitchWeapon:
            p->SwitchMeleeWeapon();
            break;
        case PlayerInput::Setting:
            p->Pause();
            break;
        default:
            break;
    }
}

void MobileInputBridge::OnButtonUp(PlayerInput playerInput) {
    // Releases go through while blocked, so nothing stays held behind the settings panel.
    switch (playerInput) {
        case PlayerInput::MoveLeft:
        case PlayerInput::MoveRight:
            currentMove.x = 0;
            break;
        case PlayerInput::Parry:
            if (player) player->ParryCancel();
            break;
        default:
            break;
    }
}

// Holding needs no work per call: currentMove keeps its value from press until release or
// blocking.
void MobileInputBridge::OnButtonPressing(PlayerInput) {}

}  // namespace game
