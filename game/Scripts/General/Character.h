#pragma once
// What the player and the minions share: body, ground sensor, fader, target, health and the speeds
// their states move with.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Utility/CombatTypes.h"
#include "game/Scripts/Utility/IState.h"

namespace engine {
class Body;
}

namespace game {

class PhysicsCheck;
class AlphaController;

class Character : public engine::Component {
public:
    engine::Ref<engine::Body> rb;
    engine::Ref<PhysicsCheck> physicsCheck;
    CharacterIndex currentCharacterIndex = CharacterIndex::A;
    engine::Ref<AlphaController> alphaController;
    engine::Ref<engine::Node> target;
    float maxHP = 100;
    float currentHP = 0;
    AtkInfo currentAtkInfo;
    bool canRecoverShaQi = false;
    float shaQiRecoverSpeed = 10;
    bool isGrounded = false;
    float currentSpeed = 0, targetSpeed = 0;
    float speed = 0;
    float walkSpeed = 0, moveSpeed = 0, runSpeed = 0;
    float normalGravityScale = 0;
    float acceleration = 0, decceleration = 0;
    float airSpeedMultiplier = 0.4f;
    std::unique_ptr<IState> currentStateMachine;

    IState* CurrentState() const { return currentStateMachine.get(); }

    // How the fighter's state machine names its state now, and its ShaQi gauge (current, maximum):
    // what watchers such as the training overlay show.
    virtual std::string StateName() const { return {}; }
    virtual std::pair<float, float> ShaQiGauge() const { return {0, 0}; }

    // Derived classes run these first.
    void OnCreate() override;
    void OnFrame() override;

    // The authored fields, for the registrations of the derived classes.
    template <class R>
    static void RegisterFields(R& r);

protected:
    // Exits the running state object and enters `next`. A null `next` (a value without a state
    // class) logs the error with `stateName` and changes nothing, so a bad request leaves the fighter
    // as it was.
    bool SwapStateMachine(std::unique_ptr<IState> next, const std::string& stateName);
    // Exits the running state object, if any, and leaves none running.
    void RetireStateMachine();

    // State objects replaced during a step live until the step is over.
    std::vector<std::unique_ptr<IState>> retiredStates_;
};

template <class R>
void Character::RegisterFields(R& r) {
    using C = Character;
    r.Custom("currentCharacterIndex", [](auto& c, const engine::Json& j, engine::LoadContext& ctx,
                                         std::string& e) {
        return engine::FieldCodec<CharacterIndex>::Read(j, static_cast<C&>(c).currentCharacterIndex, ctx, e);
    });
    auto num = [&r](const char* name, float C::*member) {
        r.Custom(name, [member](auto& c, const engine::Json& j, engine::LoadContext& ctx, std::string& e) {
            return engine::FieldCodec<float>::Read(j, static_cast<C&>(c).*member, ctx, e);
        });
    };
    num("maxHP", &C::maxHP);
    num("shaQiRecoverSpeed", &C::shaQiRecoverSpeed);
    num("walkSpeed", &C::walkSpeed);
    num("moveSpeed", &C::moveSpeed);
    num("runSpeed", &C::runSpeed);
    num("normalGravityScale", &C::normalGravityScale);
    num("acceleration", &C::acceleration);
    num("decceleration", &C::decceleration);
    num("airSpeedMultiplier", &C::airSpeedMultiplier);
}

}  // namespace game
