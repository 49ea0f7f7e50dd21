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
    int weaponInHandNumber = 0;  // 0 unarmed, 1 or 2
    // The tutorial's lesson (its stage name), empty elsewhere: what its missions ask for.
    std::string lesson;
    // The lesson's first attack mission not yet ticked on its card ("122": light, heavy, heavy
    // with weapon 1; "3", "4" the same with weapon 2), empty when none is left.
    std::string chain;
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

    // What a lesson asks of the bot; outside the tutorial, fighting as well as it can.
    struct Plan {
        int weapon = 0;                // the weapon to attack with: 0 either, 1 or 2
        bool heavyChain = false;       // heavy attacks only
        bool lightChain = false;       // light attacks only
        bool attack = true;            // false: only defend, standing in the opponent's reach
        bool dodgeAll = false;         // answer every attack with a dodge
        bool perfectParryAll = false;  // time the guard for a perfect parry on every attack
        bool holdGuard = false;        // keep the guard up through a whole combo
        bool guardedStep = false;      // step while guarding
        bool drink = false;            // drink whenever the medicine is ready
    };
    static Plan PlanFor(const std::string& lesson);

private:
    BotControls Decide(const BotSituation& s);
    BotControls Defend(const BotSituation& s, bool& busy);
    // One guard held through a whole combo and into the next: raised as a combo begins, with a
    // gauge full enough for every blow, let go once four blows have been parried or it broke.
    bool FullGuard(const BotSituation& s, BotControls& c);
    BotControls Attack(const BotSituation& s);
    Plan plan_;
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
    float lastX_ = 0, stuck_ = 0;  // how long a walk has made no headway
    std::string lesson_;           // the lesson card last read
    bool parryHeld_ = false;       // the guard button was held last frame
    bool foeWasAttacking_ = false;
    const AnimationSO* comboOpener_ = nullptr;  // the foe's first attack of the combo it plays
    bool fullGuard_ = false;                    // a guard is held through the combo
    bool wasAnswering_ = false;
    int parries_ = 0;  // blows answered under the guard held now
};

}  // namespace game
