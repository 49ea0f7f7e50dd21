#pragma once
// The autoplay fighter's decisions, apart from the devices it presses: from what a player sees (the
// fighters' places, facings, moves and telegraphs, both gauges, its own state and the medicine's
// readiness) to the controls to hold this frame. Skill 1 reacts quickly and errs rarely; lower
// skills react later, mistime more and pick the wrong answer more often.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "game/Scripts/Training/FighterView.h"

namespace game {

// The controls the bot holds this frame; a press is a hold that the caller turns into edges.
struct BotControls {
    float moveX = 0;  // -1..1
    bool run = false, light = false, heavy = false, parry = false, dodge = false, jump = false;
    bool switchWeapon = false, medicine = false;
    bool operator==(const BotControls&) const = default;
};

struct BotSituation {
    FighterView self;
    std::optional<FighterView> foe;  // the nearest live opponent
    bool canHeal = false;            // the medicine is ready (its cool-down shows on the HUD)
    bool foeBroken = false;          // the opponent's ShaQi is broken
    bool weaponInHand = false;
    float otherWeaponShaQi = 1;  // the fraction held by the weapon not in hand
    float time = 0;              // seconds of game time
    float dt = 0;                // this frame's game time
    float walkTo = 0;            // with no opponent: the x to walk to (the course ahead)
    bool haveWalkTo = false;
};

class BotBrain {
public:
    explicit BotBrain(float skill = 1, uint64_t seed = 1);

    float Skill() const { return skill_; }
    float ReactionTime() const;  // seconds from a move's start until the bot answers it
    float ErrorRate() const;     // chance of a wrong or mistimed answer to one attack

    BotControls Think(const BotSituation& s);

    // What the bot chose for the attack it is answering (for traces and tests).
    enum class Answer { None, Parry, PerfectParry, Dodge, PerfectDodge };
    Answer CurrentAnswer() const { return answer_; }
    static const char* AnswerName(Answer a);

    // Distances in world units.
    static constexpr float kReach = 22;         // stands this near to hit
    static constexpr float kThreatRange = 45;   // attacks from farther are ignored
    static constexpr float kParryLead = 0.08f;  // seconds the guard opens before the blow's volume
    static constexpr float kDodgeLead = 0.06f;

private:
    BotControls Defend(const BotSituation& s, bool& busy);
    BotControls Attack(const BotSituation& s);
    float Uniform() { return std::uniform_real_distribution<float>(0, 1)(rng_); }

    float skill_;
    std::mt19937_64 rng_;
    Answer answer_ = Answer::None;
    // The attack being answered: its record and when the bot saw it start.
    const AnimationSO* threat_ = nullptr;
    float threatTime_ = -1;  // the foe's time into the record when last seen
    float jitter_ = 0;       // the mistiming chosen for this attack
    bool wrong_ = false;     // this attack is answered the wrong way
    bool answered_ = false;  // the dodge for this attack went out
    float guardUntil_ = -1;  // hold the guard until this time
    float nextPress_ = 0;    // no attack press before this time
    int pressesThisRecord_ = 0;
    const AnimationSO* ownRecord_ = nullptr;
    int chainLength_ = 0;
    int attacksSinceSwitch_ = 0;
};

}  // namespace game
