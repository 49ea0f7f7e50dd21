#pragma once
// The hits that landed in the current frame, for traces: who hit whom, with what, and how the
// receiver took it. Volumes record each contact they hand to a receiver; the receiver reports during
// that call whether it parried (and perfectly) or whether its ShaQi broke.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Scripts/Manager/Singleton.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace game {

class HitLog : public Singleton<HitLog> {
public:
    struct Hit {
        uint64_t frame = 0;
        std::string attacker, receiver;
        int32_t damage = 0, impulse = 0, hitedDir = 0;
        bool parried = false, perfect = false, broke = false;
    };

    // Runs `deliver` (the call on the receiver) and keeps the contact with what it reported.
    void Landed(const std::string& attacker, const std::string& receiver, const AtkInfo& info,
                const std::function<void()>& deliver);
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
