/*
 * Turns the brain's decisions into virtual gamepad input. Each OnPlatformEvents call fills a
 * BotSituation through Look, hands it to the brain and lets Apply pass on only what changed. down_
 * and moveX_ mirror what the pad was last told, so ReleaseAll can undo exactly that and reset the
 * mirror.
 */
#include "game/Scripts/Training/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/InputSystem.h"
#include "game/Scripts/General/Character.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerWeapon.h"
#include "game/Scripts/Teach/TeachStageManager.h"

namespace game {

namespace {

// The gamepad controls bound to each action the bot uses.
const char* const kControl[] = {"buttonWest",  "buttonNorth", "buttonEast", "rightShoulder",
                                "buttonSouth", "leftTrigger", "dpad/up",    "leftShoulder"};

}  // namespace

bool AutoPlayer::Look(BotSituation& s) {
    std::vector<FighterView> fighters = ViewFighters();
    // Needs the player at the front of the list, which also makes the cast below valid. On false,
    // s is left untouched.
    if (fighters.empty() || !fighters.front().isPlayer) return false;
    s = BotSituation{};
    s.self = fighters.front();
    auto* player = static_cast<Player*>(s.self.character);
    float best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < fighters.size(); ++i) {
        const FighterView& f = fighters[i];
        if (!f.Alive() || f.state == "DieState") continue;
        float d = std::fabs(f.position.x - s.self.position.x);
        // Distance counts along x only, and a tie keeps the earlier fighter: with the player at
        // 10, foes at 4 and 16 are both 6 away and the first stays.
        if (d < best) {
            best = d;
            s.foe = f;
        }
    }
    s.canHeal = player->canHeal;
    if (WeaponSO* w = player->CurrentWeaponSO())
        s.weaponInHandNumber = w->weaponState == WeaponState::Weapon1   ? 1
                               : w->weaponState == WeaponState::Weapon2 ? 2
                                                                        : 0;
    // The lesson card shows what the tutorial asks for.
    if (TeachStageManager* teach = TeachStageManager::Instance()) {
        s.lesson = TeachStageManager::StageName(teach->currentTeachStage);
        auto it = teach->teachStageMissions.find(teach->currentTeachStage);
        if (it != teach->teachStageMissions.end())
            for (const std::string& m : it->second.teachMissions) {
                bool ticked = std::find(teach->finishedMissions.begin(), teach->finishedMissions.end(), m) !=
                              teach->finishedMissions.end();
                // Only missions spelled purely with 1 to 4 are attack chains; others are skipped,
                // ticked or not.
                bool attacks = !m.empty() && m.find_first_not_of("1234") == std::string::npos;
                if (attacks && !ticked) {
                    s.chain = m;
                    break;
                }
            }
    }
    s.weaponInHand = player->WeaponInHand();
    // The maxShaQi test keeps a foe without a gauge from counting as broken.
    s.foeBroken = player->enemyBreak || (s.foe && s.foe->maxShaQi > 0 && s.foe->shaQi <= 0);
    if (player->playerWeapon) {
        PlayerWeapon& w = *player->playerWeapon;
        WeaponSO* other = w.currentWeaponSO == w.weapon_1_SO ? w.weapon_2_SO.get() : w.weapon_1_SO.get();
        // 30 of 120 gives 0.25; without a second weapon or gauge the default of 1 stays.
        if (other && other->maxShaQi > 0) s.otherWeaponShaQi = other->currentShaQi / other->maxShaQi;
    }
    engine::Engine& e = engine::Engine::Get();
    // The tutorial's course runs to the right.
    if (!s.foe && e.Scenes().ActiveName() == "TeachModeScene") {
        // Measured afresh from the player each frame, so the goal stays 100 ahead and the walk
        // does not end by arriving.
        s.walkTo = s.self.position.x + 100;
        s.haveWalkTo = true;
    }
    s.time = e.time.time;
    s.dt = e.time.deltaTime;
    return true;
}

void AutoPlayer::SetPaused(bool paused) {
    if (paused && !paused_) ReleaseAll();
    paused_ = paused;
}

void AutoPlayer::OnPlatformEvents() {
    if (paused_) return;
    BotSituation s;
    if (!Look(s)) {
        // With no player to steer, nothing may stay pressed.
        if (touched_) ReleaseAll();
        return;
    }
    Apply(brain_.Think(s));
}

void AutoPlayer::Apply(const BotControls& c) {
    auto& pad = Pad(engine::InputSystem::Get());
    touched_ = true;
    // Same order as the Button enum and kControl, since one index serves all three.
    bool want[kButtons] = {c.light, c.heavy, c.parry, c.dodge, c.jump, c.switchWeapon, c.medicine, c.run};
    for (int b = 0; b < kButtons; ++b) {
        bool held = b == kParry || b == kRun;  // these are held; the rest are taps
        bool next;
        if (held) {
            next = want[b];
        } else if (tapped_[b]) {
            // A tap wanted for three frames running goes out as down, up, down.
            next = false;  // let go for a frame, so the next tap is a new press
            tapped_[b] = false;
        } else {
            next = want[b];
            tapped_[b] = next;
        }
        if (next != down_[b]) {
            pad.SetButton(kControl[b], next);
            down_[b] = next;
        }
    }
    float x = std::fabs(c.moveX) < 0.01f ? 0 : c.moveX;
    if (x != moveX_) {
        pad.SetStick("leftStick", x, 0);
        moveX_ = x;
    }
}

void AutoPlayer::ReleaseAll() {
    // Leaves the pad alone unless Apply has run since the last release, as others may be pressing
    // it.
    if (!touched_) return;
    if (auto* input = engine::InputSystem::Find()) {
        auto& pad = Pad(*input);
        for (int b = 0; b < kButtons; ++b)
            if (down_[b]) pad.SetButton(kControl[b], false);
        if (moveX_ != 0) pad.SetStick("leftStick", 0, 0);
    }
    down_.fill(false);
    tapped_.fill(false);
    moveX_ = 0;
    touched_ = false;
}

// Has to run before the bot is destroyed, because no destructor lets go of held controls.
void AutoPlayer::OnShutdown() {
    ReleaseAll();
}

}  // namespace game
