#pragma once
// The player's range volume: an enemy's box collider entering it makes the enemy and the player
// each other's target; leaving it undoes that.
#include <cstdint>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class TargetDetect : public engine::Component {
public:
    engine::Ref<engine::Node> player;

    void OnOverlapBegin(engine::Shape& other) override;
    void OnOverlapEnd(engine::Shape& other) override;

private:
    // Enemies whose leaving has been logged: a minion pacing at the edge of the range leaves it
    // thousands of times in a long fight, and once tells all there is.
    std::set<uint64_t> lostLogged_;
};

}  // namespace game
