/*
 * Sorts each hit volume that enters the player's dodge volume by the clip its attacker is playing:
 * red raises the perfect-dodge event and a sound, anything else gives the tutorial sign.
 */
#include "game/Scripts/Player/PerfectDodge.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Shape.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "game/Scripts/Utility/ComponentFinder.h"

namespace game {

void RegisterPerfectDodge(engine::TypeRegistry& types) {
    engine::RegisterComponent<PerfectDodge>(types, "PerfectDodge", [](auto&) {});
}

void PerfectDodge::OnCreate() {
    boxCollider = Find<engine::BoxShape>();
}

void PerfectDodge::OnOverlapBegin(engine::Shape& other) {
    Attack* attack = other.GetNode().Find<Attack>();
    if (!attack) return;
    // Kept before the colour is tested, so it names the latest attack whichever branch follows.
    otherAttack = attack;
    AnimationManagement* owner = attack->iAnimation.Get();
    // An attack with no owner or no current clip counts as not red.
    if (owner && owner->currentAnimationSO && owner->currentAnimationSO->atkType == AttackType::Red) {
        EventCenter::Instance().EventTrigger(Events::PerfectDodge);
        PlayerSounds::PlayFX("ParryRedLight");
        return;
    }
    if (Player* player = ComponentFinder::FindInParent<Player>(GetNode().Parent())) player->TeachSign("8");
}

}  // namespace game
