#pragma once
// Base of every state of both fighters' state machines. A switch exits the old state object and
// makes a new one, so a state's fields start from their defaults on every entry.
namespace game {

class Character;
class Player;
class Minion;

class IState {
public:
    virtual ~IState() = default;
    virtual void OnEnter(Character* character) = 0;
    virtual void OnUpdate() = 0;
    virtual void OnFixedUpdate() = 0;
    virtual void OnExit() = 0;

    Player* currentPlayer = nullptr;
    Minion* currentMinion = nullptr;
};

}  // namespace game
