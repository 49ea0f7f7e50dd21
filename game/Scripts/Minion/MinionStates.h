/*
 * Declares the state objects that a Minion runs one at a time through the shared IState calls.
 * Empty overrides mark the steps a state does not need.
 */
#pragma once
// The minion's six states. A switch makes a fresh object, so their fields start over on every entry.
#include "game/Scripts/Utility/IState.h"

namespace game {

class MinionIdleState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override {}
    void OnFixedUpdate() override {}
    void OnExit() override {}
};

class MinionMoveState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override {}
};

class MinionAttackState : public IState {
public:
    int randomComboIndex = 0;
    // Index into minionCombo of the record being played, from 0.
    int comboCount = 0;

    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override {}
    void OnExit() override;
};

class MinionParryState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override {}
    void OnExit() override;
};

class MinionHurtState : public IState {
public:
    // Set once the death record is seen; from then on this state no longer returns to idle.
    bool isDead = false;

    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override {}
    void OnExit() override;

private:
    // Keeps the heavy hit's effect from repeating on later frames.
    bool heavySounded_ = false;
};

class MinionDieState : public IState {
public:
    // Length of the death clip, also used as the fade time.
    float deadDuration = 0;

    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override {}
    void OnExit() override {}

private:
    // Set when the removal has been requested, so it is not requested twice.
    bool gone_ = false;
};

}  // namespace game
