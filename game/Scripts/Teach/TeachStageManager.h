#pragma once
// The tutorial: twelve lessons in a fixed order against one training minion. The player reports
// one-character signs; a lesson's missions are sign strings made in one unbroken chain. The manager
// also tells the minion what it may do in each lesson.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "game/Scripts/Manager/SingletonMono.h"

namespace game {

class Minion;
class TeachContentPanel;

// The value names are also the names of the lesson cards' templates.
enum class TeachStage : int32_t {
    BasicAttack = 0,
    AdvanceAttack = 1,
    SwitchWeaponAndAttack = 2,
    DefenseAndMove = 3,
    DefenseFullCombo = 4,
    AttackToBreakEnemyShaqi = 5,
    Dodge = 6,
    Medicine = 7,
    PerfectParryNormal = 8,
    PerfectParryWhiteLight = 9,
    PerfectDodgeRedLight = 10,
    Fight = 11,
};

struct MissionInfo {
    // A mission's place in this list is also the place of its tick mark on the lesson card.
    std::vector<std::string> teachMissions;
    // How many different missions of the list finish the lesson.
    int missionCount = 0;

    MissionInfo() = default;
    MissionInfo(std::vector<std::string> missions, int count)
        : teachMissions(std::move(missions)), missionCount(count) {}
};

class TeachStageManager : public SingletonMono<TeachStageManager> {
public:
    // The training opponent: the minion placed in the scene unless authored otherwise.
    engine::Ref<Minion> currentMinion;
    TeachStage currentTeachStage = TeachStage::BasicAttack;
    std::vector<TeachStage> teachStageOrder;
    int teachStageIndex = 0;
    int missionFinished = 0;
    std::string teachMissionProgress;
    // A completed mission found inside this string is not remembered, so it can be completed again.
    std::string repeatMissionRange = "8";
    std::string charRange = "123456789abc";
    std::map<TeachStage, MissionInfo> teachStageMissions;
    std::vector<std::string> finishedMissions;
    engine::Ref<TeachContentPanel> teachContentPanel;
    // Minion states (MinionState values) the minion may pick from when its target is in reach.
    std::vector<int> overrideEnemyTeachStage{1};
    int designatedComboIndex = 0;
    bool dontConsumeShaQi = false;

    // The lesson table, in lesson order.
    static const std::map<TeachStage, MissionInfo>& LessonTable();
    static const char* StageName(TeachStage stage);

    void OnStart() override;
    void OnDisable() override;

    void InitTeachStageOrder();
    // One sign of the player's; "0" breaks the chain.
    void UpdateTeachStageMission(char sign);
    // Clears the chain without a sign.
    void ResetProcessingMission() { teachMissionProgress.clear(); }
    std::string AppendCharacterWithCheck(char charToAdd, const std::string& range) const;
    void NextTeachStage();
    bool FindNextTeachStage();
    void ChangeEnemyStateOptions(TeachStage teachStage);
    // The minion's death state reports here; before the last lesson a replacement is fetched.
    void TeachEnemyDead();
    void GetNewEnemy();

    // The "teach" section of the current engine's traces; added once.
    static void AddTraceSection();

private:
    engine::Routine WaitToInitMinionData();
    engine::Routine WaitToTransitionToMainMenuScene();
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::TeachStage> {
    static const std::vector<std::pair<const char*, game::TeachStage>>& Table() {
        using S = game::TeachStage;
        static const std::vector<std::pair<const char*, S>> t{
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
            {"Fight", S::Fight}};
        return t;
    }
};
}  // namespace engine
