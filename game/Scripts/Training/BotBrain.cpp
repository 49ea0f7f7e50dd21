#include "game/Scripts/Training/BotBrain.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The first window of a kind that has not closed by `t`; null when none is left.
const MoveWindow* NextWindow(const std::vector<MoveWindow>& windows, MoveWindow::Kind kind, float t) {
    for (const MoveWindow& w : windows)
        if (w.kind == kind && w.end > t) return &w;
    return nullptr;
}

float Sign(float v) {
    return v < 0 ? -1.0f : 1.0f;
}

}  // namespace

const char* BotBrain::AnswerName(Answer a) {
    switch (a) {
        case Answer::Parry:
            return "Parry";
        case Answer::PerfectParry:
            return "PerfectParry";
        case Answer::Dodge:
            return "Dodge";
        case Answer::PerfectDodge:
            return "PerfectDodge";
        default:
            return "None";
    }
}

BotBrain::Plan BotBrain::PlanFor(const std::string& lesson) {
    Plan p;
    if (lesson == "BasicAttack") {
        p.weapon = 1;
        p.lightChain = true;
    } else if (lesson == "AdvanceAttack") {
        p.weapon = 1;
        p.heavyChain = true;
    } else if (lesson == "SwitchWeaponAndAttack") {
        p.weapon = 2;
        p.lightChain = true;
    } else if (lesson == "DefenseAndMove") {
        p.attack = false;
        p.guardedStep = true;
    } else if (lesson == "DefenseFullCombo") {
        p.attack = false;
        p.holdGuard = true;
    } else if (lesson == "AttackToBreakEnemyShaqi") {
        p.heavyChain = false;
    } else if (lesson == "Dodge") {
        p.attack = false;
        p.dodgeAll = true;
    } else if (lesson == "Medicine") {
        p.attack = false;
        p.drink = true;
    } else if (lesson == "PerfectParryNormal" || lesson == "PerfectParryWhiteLight") {
        p.attack = false;
        p.perfectParryAll = true;
    } else if (lesson == "PerfectDodgeRedLight") {
        p.attack = false;
    }
    return p;
}

BotBrain::BotBrain(float skill, uint64_t seed) : skill_(std::clamp(skill, 0.0f, 1.0f)), rng_(seed) {}

float BotBrain::ReactionTime() const {
    return 0.06f + (1 - skill_) * 0.4f;
}

float BotBrain::ErrorRate() const {
    return 0.02f + (1 - skill_) * 0.5f;
}

BotControls BotBrain::Defend(const BotSituation& s, bool& busy) {
    BotControls c;
    busy = false;
    if (s.foe && s.foe->Alive()) {
        const FighterView& f = *s.foe;
        float dx = f.position.x - s.self.position.x;
        bool facingMe = f.facing == (dx > 0 ? -1 : 1);
        if (f.Attacking() && std::fabs(dx) < kThreatRange && facingMe) {
            const AnimationSO* rec = f.record.get();
            if (rec != threat_ || f.recordTime + 0.05f < threatTime_) {
                threat_ = rec;
                wrong_ = Uniform() < ErrorRate();
                jitter_ = (Uniform() * 2 - 1) * (1 - skill_) * 0.18f;
                answered_ = false;
                answer_ = Answer::None;
            }
            threatTime_ = f.recordTime;
            if (f.recordTime >= ReactionTime()) {
                const MoveWindow* hit = NextWindow(f.windows, MoveWindow::Hit, f.recordTime);
                const MoveWindow* pre = NextWindow(f.windows, MoveWindow::PreAttack, f.recordTime);
                if (!pre) pre = hit;
                if (hit) {
                    busy = true;  // no new attack of its own while a blow is on its way
                    Answer a;
                    float shaQiShare = s.self.maxShaQi > 0 ? s.self.shaQi / s.self.maxShaQi : 0;
                    if (f.telegraph == Telegraph::Red)
                        a = wrong_ ? Answer::Parry : Answer::PerfectDodge;
                    else if (f.telegraph == Telegraph::Blue)
                        a = wrong_ ? Answer::Dodge : Answer::PerfectParry;
                    else if (plan_.perfectParryAll)
                        a = wrong_ ? Answer::Parry : Answer::PerfectParry;
                    else
                        a = wrong_ ? Answer::None : shaQiShare > 0.2f ? Answer::Parry : Answer::Dodge;
                    if (plan_.dodgeAll) a = Answer::Dodge;
                    answer_ = a;
                    if (a == Answer::Parry || a == Answer::PerfectParry) {
                        float lead = a == Answer::PerfectParry ? kParryLead : 0.15f;
                        if (pre->start - f.recordTime <= lead + jitter_)
                            guardUntil_ = std::max(guardUntil_, s.time + (hit->end - f.recordTime) + 0.05f);
                    } else if (a == Answer::Dodge || a == Answer::PerfectDodge) {
                        float lead = a == Answer::PerfectDodge ? kDodgeLead : 0.12f;
                        if (!answered_ && hit->start - f.recordTime <= lead + jitter_) {
                            c.dodge = true;
                            answered_ = true;
                        }
                    }
                }
            }
        } else {
            threat_ = nullptr;
            threatTime_ = -1;
        }
    }
    if (s.time < guardUntil_) {
        c.parry = true;
        busy = true;
        // The guarded step: a few steps toward the opponent with the guard up.
        if (plan_.guardedStep && s.foe) c.moveX = Sign(s.foe->position.x - s.self.position.x) * 0.6f;
    }
    return c;
}

bool BotBrain::FullGuard(const BotSituation& s, BotControls& c) {
    bool foeAttacking = s.foe && s.foe->Alive() && s.foe->Attacking();
    if (!foeAttacking) comboOpener_ = nullptr;
    if (foeAttacking && !foeWasAttacking_) comboOpener_ = s.foe->record.get();
    foeWasAttacking_ = foeAttacking;
    bool answering = s.self.record && s.self.record->overrideAnimTag == OverrideAnimTag::ParrySuccess;
    if (fullGuard_) {
        if (answering && !wasAnswering_) ++parries_;
        wasAnswering_ = answering;
        // Four blows parried, or the guard broke (a new one must be raised): let go.
        if (s.self.state != "ParryState" || parries_ >= 4) {
            fullGuard_ = false;
            return true;
        }
        c.parry = true;
        return true;
    }
    // Every blow of the guard costs ShaQi and holding it drains more: start only with the gauge
    // nearly full, taking the other weapon when its gauge is the fuller one.
    float share = s.self.maxShaQi > 0 ? s.self.shaQi / s.self.maxShaQi : 0;
    bool calm = s.self.state == "IdleState" || s.self.state == "MoveState";
    if (share < 0.9f && s.otherWeaponShaQi >= 0.9f && s.weaponInHand && calm && !foeAttacking) {
        c.switchWeapon = true;
        return true;
    }
    if (share < 0.9f || !foeAttacking || s.foe->record.get() != comboOpener_) return false;
    const FighterView& f = *s.foe;
    const MoveWindow* pre = NextWindow(f.windows, MoveWindow::PreAttack, f.recordTime);
    if (!pre || pre->start < f.recordTime) return false;  // too late for this combo
    if (f.recordTime >= ReactionTime() && pre->start - f.recordTime <= kParryLead) {
        fullGuard_ = true;
        parries_ = 0;
        wasAnswering_ = false;
        c.parry = true;
    }
    return true;  // waiting for the combo's first blow, standing
}

BotControls BotBrain::Attack(const BotSituation& s) {
    BotControls c;
    if (!s.foe || !s.foe->Alive()) {
        chainLength_ = 0;
        if (s.haveWalkTo && std::fabs(s.walkTo - s.self.position.x) > 3)
            c.moveX = Sign(s.walkTo - s.self.position.x);
        return c;
    }
    const FighterView& f = *s.foe;
    float dx = f.position.x - s.self.position.x;
    float dist = std::fabs(dx);
    bool attacking = s.self.state == "AttackState";
    // Out of reach even while an attack plays: walking ends it at its combo point, as a player
    // would leave a swing that hangs.
    if (dist > kReach + (attacking ? 4.0f : 0.0f)) {
        c.moveX = Sign(dx);
        c.run = dist > 80;
        chainLength_ = 0;
        return c;
    }
    if (plan_.guardedStep) {
        // Guard standing, then step with the guard up, then let it down; again and again.
        float phase = std::fmod(s.time, 1.5f);
        c.parry = phase < 1.0f;
        if (phase >= 0.5f && phase < 1.0f) c.moveX = dist > 12 ? Sign(dx) : -Sign(dx);
        return c;
    }
    if (!plan_.attack) {
        // Stand in the opponent's reach and let it come.
        if (!attacking && dist > kThreatRange * 0.55f) c.moveX = Sign(dx);
        return c;
    }
    float shaQiShare = s.self.maxShaQi > 0 ? s.self.shaQi / s.self.maxShaQi : 0;
    // A lesson's chain: its signs name the weapon and each input in turn.
    int chainWeapon = 0;
    if (!s.chain.empty()) chainWeapon = s.chain[0] == '3' || s.chain[0] == '4' ? 2 : 1;
    auto heavySign = [&](size_t i) { return i < s.chain.size() && (s.chain[i] == '2' || s.chain[i] == '4'); };
    if (chainWeapon != 0 && !attacking && s.weaponInHandNumber != chainWeapon) {
        c.switchWeapon = true;
        return c;
    }
    if (plan_.weapon != 0 && chainWeapon == 0 && !attacking && s.weaponInHandNumber != 0 &&
        s.weaponInHandNumber != plan_.weapon) {
        c.switchWeapon = true;
        return c;
    }
    // Switch to the fuller gauge between chains; the switch itself opens with a light attack.
    if (!attacking && s.weaponInHand && plan_.weapon == 0 &&
        ((shaQiShare < 0.25f && s.otherWeaponShaQi > 0.5f) || attacksSinceSwitch_ >= 14)) {
        c.switchWeapon = true;
        attacksSinceSwitch_ = 0;
        chainLength_ = 1;
        return c;
    }
    bool heavyNext = chainLength_ >= 2 && shaQiShare > 0.5f && !s.foeBroken && Uniform() < 0.5f;
    if (plan_.lightChain) heavyNext = false;
    if (plan_.heavyChain) heavyNext = shaQiShare > 0.2f;
    if (!s.chain.empty()) heavyNext = heavySign(size_t(chainLength_));
    if (attacking && s.self.record) {
        const AnimationSO* rec = s.self.record.get();
        if (rec != ownRecord_) {
            ownRecord_ = rec;
            pressesThisRecord_ = 0;
        }
        float t = s.self.recordTime;
        // Inside the buffer window, so the press continues the chain at the combo point.
        if (pressesThisRecord_ == 0 && !rec->isEndAtk && t >= 0.17f && t < rec->nextComboTime - 0.01f &&
            chainLength_ < 5 && (s.chain.empty() || size_t(chainLength_) < s.chain.size())) {
            (heavyNext ? c.heavy : c.light) = true;
            ++pressesThisRecord_;
            ++chainLength_;
            ++attacksSinceSwitch_;
        }
        return c;
    }
    if (s.time >= nextPress_) {
        bool heavy = s.chain.empty() ? plan_.heavyChain && shaQiShare > 0.2f : heavySign(0);
        (heavy ? c.heavy : c.light) = true;
        chainLength_ = 1;
        ++attacksSinceSwitch_;
        ownRecord_ = nullptr;
        nextPress_ = s.time + 0.12f;
    }
    return c;
}

BotControls BotBrain::Think(const BotSituation& s) {
    BotControls c = Decide(s);
    // A guard taken over from before the lesson began lost its first sign; raise it anew.
    if (s.lesson != lesson_) {
        lesson_ = s.lesson;
        guardUntil_ = -1;
        fullGuard_ = false;
        c.parry = false;
    }
    // A held button raises no guard once the player stands again after a dodge or a broken
    // guard: let go for a frame, so the next frame presses again. A counter is left to play.
    bool standing = s.self.state == "IdleState" || s.self.state == "MoveState";
    if (c.parry && parryHeld_ && standing) c.parry = false;
    // Nor is a guard raised over its own counter: the slide plays out.
    const AnimationSO* own = s.self.record.get();
    bool countering =
        own && own->animationType == AnimationType::Attack && own->atkType == AttackType::Shadow;
    if (c.parry && !parryHeld_ && countering) c.parry = false;
    parryHeld_ = c.parry;
    return c;
}

BotControls BotBrain::Decide(const BotSituation& s) {
    if (!s.self.Alive() || s.self.state == "DieState") return {};
    plan_ = PlanFor(s.lesson);
    bool busy = false;
    BotControls c;
    if (plan_.holdGuard) {
        if (FullGuard(s, c)) return c;
        plan_.dodgeAll = true;  // not the moment for the long guard: keep the gauge
    }
    c = Defend(s, busy);
    if (busy) return c;
    answer_ = Answer::None;
    bool foeAttacking = s.foe && s.foe->Alive() && s.foe->Attacking() &&
                        std::fabs(s.foe->position.x - s.self.position.x) < kThreatRange;
    bool hurt = s.self.maxHP > 0 && s.self.hp < 0.45f * s.self.maxHP;
    if ((hurt || plan_.drink) && s.canHeal && !foeAttacking) {
        c.medicine = true;  // standing still: no drinking on the move
        return c;
    }
    if (s.self.state == "MedicineState" || s.self.state == "HurtState") return c;
    c = Attack(s);
    // Walking into something that does not give way: jump it, as the course's tips say.
    bool walking = c.moveX != 0 && (s.self.state == "MoveState" || s.self.state == "RunState");
    stuck_ = walking && std::fabs(s.self.position.x - lastX_) < 0.02f ? stuck_ + s.dt : 0;
    lastX_ = s.self.position.x;
    if (stuck_ > 0.25f) {
        c.jump = true;
        stuck_ = 0;
    }
    return c;
}

}  // namespace game
