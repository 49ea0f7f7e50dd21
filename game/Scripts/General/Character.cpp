#include "game/Scripts/General/Character.h"

#include "engine/physics/Body.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/General/PhysicsCheck.h"

namespace game {

void Character::OnCreate() {
    rb = Find<engine::Body>();
    physicsCheck = Find<PhysicsCheck>();
    alphaController = Find<AlphaController>();
}

void Character::OnFrame() {
    if (physicsCheck) physicsCheck->CheckGround(isGrounded);
}

}  // namespace game
