#pragma once
// The hits that landed in the current frame, for traces: who hit whom, with what, and how the
// receiver took it. Volumes record each contact they hand to a receiver; the receiver reports during
// that call whether it parried (and perfectly) or whether its ShaQi broke.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/Scripts/Manager/Singleton.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace engine {
class Shape;
}

namespace game {

class HitLog : public Singleton<HitLog> {
public:
    struct Hit {
        uint64_t frame = 0;
        std::string attacker, receiver;
        int32_t damage = 0, impulse = 0, hitedDir = 0;
        bool parried = false, perfect = false, broke = false;
        engine::Vec3 point;  // where the two volumes met (the receiver's place when not known)
    };

    // Runs `deliver` (the call on the receiver) and keeps the contact with what it reported.
    void Landed(const std::string& attacker, const std::string& receiver, const AtkInfo& info,
                const std::function<void()>& deliver);
    void Landed(const std::string& attacker, const std::string& receiver, const AtkInfo& info,
                engine::Vec3 point, const std::function<void()>& deliver);
    // The middle of the part two volumes share (of their boxes), where a blow is seen to land.
    static engine::Vec3 ContactPoint(const engine::Shape& a, const engine::Shape& b);
    // Receivers report these while a contact is being delivered.
    void NoteParried(bool perfect);
    void NoteBreak();

    // The contacts of the current frame.
    std::vector<Hit> ThisFrame() const;

private:
    std::vector<Hit> hits_;
    Hit* open_ = nullptr;  // the contact being delivered
};

}  // namespace game
