#pragma once
// The tutorial's lesson driver. It exists only in the tutorial scene; player and minion code check
// for its instance before applying any tutorial rule.
#include <utility>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/SingletonMono.h"

namespace game {

enum class TeachStage {
    BasicAttack,
    AdvanceAttack,
    SwitchWeaponAndAttack,
    DefenseAndMove,
    DefenseFullCombo,
    AttackToBreakEnemyShaqi,
    Dodge,
    Medicine,
    PerfectParryNormal,
    PerfectParryWhiteLight,
    PerfectDodgeRedLight,
    Fight,
};

class TeachStageManager : public SingletonMono<TeachStageManager> {
public:
    TeachStage currentTeachStage = TeachStage::BasicAttack;
    // The minion's allowed next states (MinionState values) while its target is in reach.
    std::vector<int> overrideEnemyTeachStage{1};
    int designatedComboIndex = 0;
    bool dontConsumeShaQi = false;

    // Called when a dead training minion is removed.
    void TeachEnemyDead();
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::TeachStage> {
    static const std::vector<std::pair<const char*, game::TeachStage>>& Table() {
        using S = game::TeachStage;
        static const std::vector<std::pair<const char*, S>> table{
            {"BasicAttack", S::BasicAttack},
            {"AdvanceAttack", S::AdvanceAttack},
            {"SwitchWeaponAndAttack", S::SwitchWeaponAndAttack},
            {"DefenseAndMove", S::DefenseAndMove},
            {"DefenseFullCombo", S::DefenseFullCombo},
            {"AttackToBreakEnemyShaqi", S::AttackToBreakEnemyShaqi},
            {"Dodge", S::Dodge},
            {"Medicine", S::Medicine},
            {"PerfectParryNormal", S::PerfectParryNormal},
            {"PerfectParryWhiteLight", S::PerfectParryWhiteLight},
            {"PerfectDodgeRedLight", S::PerfectDodgeRedLight},
            {"Fight", S::Fight},
        };
        return table;
    }
};
}  // namespace engine
