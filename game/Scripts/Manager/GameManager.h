#pragma once
// Facts global to a fight: who is attacking, the player's shadow step, whether touch controls show.
// From them follows whether the player's and the enemies' bodies push each other.
#include <vector>

#include "game/Scripts/Manager/Singleton.h"

namespace game {

// Defined with the combat types; the manager only needs to hold and compare them.
enum class CharacterIndex;

class GameManager : public Singleton<GameManager> {
public:
    GameManager();

    // Whether this run has touch controls: a touch screen was found, or --touch was given.
    static inline bool touchControls = false;

    std::vector<CharacterIndex> attackingCharacters;
    bool isShadowing = false;
    bool isMobile = false;

    // Run by the frame-hook controller each time it is enabled.
    void StartUp();
    void Update();

    void AddAttackingState(CharacterIndex characterIndex);
    void RemoveAttackingState(CharacterIndex characterIndex);

    // The collision rule: the two layers pass through each other while nobody attacks or during the
    // shadow step.
    void UpdatePhysics2DCheckBox();
    void PauseGame();

    // The last switch sent to physics for the "Player" / "Enemy" pair (tests and traces read it).
    bool PlayerEnemyCollisionIgnored() const { return playerEnemyIgnored_; }

private:
    void SetPlayerEnemyCollision(bool ignore);
    bool playerEnemyIgnored_ = false;
};

}  // namespace game
