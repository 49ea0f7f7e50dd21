#include "game/Scripts/Teach/TeachStageManager.h"

#include <algorithm>

#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineState.h"
#include "engine/core/Scene.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/SceneMgr.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/UI/Panel/TeachContentPanel.h"

namespace game {

namespace {
constexpr int kMoveState = 1, kAttackState = 2, kParryState = 3;

struct LessonRules {
    int option;
    int combo;
    bool frozenShaQi;
};

// What the minion may do in each lesson but the last, which leaves it its ordinary choices.
LessonRules RulesOf(TeachStage stage) {
    switch (stage) {
        case TeachStage::DefenseFullCombo:
            return {kAttackState, 0, true};
        case TeachStage::AttackToBreakEnemyShaqi:
            return {kParryState, 0, false};
        case TeachStage::Dodge:
            return {kAttackState, 0, false};
        case TeachStage::PerfectParryNormal:
            return {kAttackState, 0, false};
        case TeachStage::PerfectParryWhiteLight:
            return {kAttackState, 1, false};
        case TeachStage::PerfectDodgeRedLight:
            return {kAttackState, 2, false};
        default:
            return {kMoveState, 0, true};
    }
}
}  // namespace

void RegisterTeachStageManager(engine::TypeRegistry& types) {
    engine::RegisterComponent<TeachStageManager>(types, "TeachStageManager", [](auto& r) {
        r.Field("currentMinion", &TeachStageManager::currentMinion);
        r.Field("currentTeachStage", &TeachStageManager::currentTeachStage);
        r.Field("overrideEnemyTeachStage", &TeachStageManager::overrideEnemyTeachStage);
        r.Field("designatedComboIndex", &TeachStageManager::designatedComboIndex);
        r.Field("dontConsumeShaQi", &TeachStageManager::dontConsumeShaQi);
        r.Field("repeatMissionRange", &TeachStageManager::repeatMissionRange);
        r.Field("charRange", &TeachStageManager::charRange);
    });
}

const std::map<TeachStage, MissionInfo>& TeachStageManager::LessonTable() {
    using S = TeachStage;
    static const std::map<TeachStage, MissionInfo> table{
        {S::BasicAttack, {{"1111"}, 1}},
        {S::AdvanceAttack, {{"222", "122", "1122", "11122"}, 2}},
        {S::SwitchWeaponAndAttack, {{"3333", "344", "3344", "4444"}, 2}},
        {S::DefenseAndMove, {{"5", "56"}, 2}},
        {S::DefenseFullCombo, {{"5a777", "57777"}, 1}},
        {S::AttackToBreakEnemyShaqi, {{"c"}, 1}},
        {S::Dodge, {{"8"}, 2}},
        {S::Medicine, {{"9"}, 1}},
        {S::PerfectParryNormal, {{"5a"}, 1}},
        {S::PerfectParryWhiteLight, {{"5ab"}, 1}},
        {S::PerfectDodgeRedLight, {{"b"}, 1}},
        // Never formed: the last lesson ends with the minion's death.
        {S::Fight, {{"z"}, 1}},
    };
    return table;
}

const char* TeachStageManager::StageName(TeachStage stage) {
    return engine::EnumName(stage);
}

void TeachStageManager::OnStart() {
    InitTeachStageOrder();
    if (!currentMinion)
        if (engine::Scene* scene = GetNode().GetScene()) currentMinion = scene->FindFirst<Minion>();
    engine::Ref<TeachStageManager> self(this);
    UIManager::Instance().ShowPanel<TeachContentPanel>(
        "TeachContentPanel", UILayer::Middle, {},
        engine::Callback<void(TeachContentPanel*)>::Lambda([self](TeachContentPanel* panel) {
            if (self) self->teachContentPanel = panel;
        }));
    ChangeEnemyStateOptions(currentTeachStage);
}

void TeachStageManager::OnDisable() {
    teachStageMissions.clear();
}

void TeachStageManager::InitTeachStageOrder() {
    teachStageOrder.clear();
    for (auto& [name, stage] : engine::EnumNames<TeachStage>::Table()) teachStageOrder.push_back(stage);
    teachStageMissions = LessonTable();
}

std::string TeachStageManager::AppendCharacterWithCheck(char charToAdd, const std::string& range) const {
    if (range.find(charToAdd) == std::string::npos) return "";
    return teachMissionProgress + charToAdd;
}

void TeachStageManager::UpdateTeachStageMission(char sign) {
    // A guarded step spoils the chain for good: only a direct reset clears it.
    if (teachMissionProgress.find('6') != std::string::npos) return;
    if (sign == '0') {
        teachMissionProgress.clear();
        return;
    }
    teachMissionProgress = AppendCharacterWithCheck(sign, charRange);
    auto lesson = teachStageMissions.find(currentTeachStage);
    if (lesson == teachStageMissions.end()) return;
    const std::vector<std::string>& missions = lesson->second.teachMissions;
    auto it = std::find(missions.begin(), missions.end(), teachMissionProgress);
    if (it == missions.end()) return;
    if (std::find(finishedMissions.begin(), finishedMissions.end(), teachMissionProgress) !=
        finishedMissions.end())
        return;
    ++missionFinished;
    if (teachContentPanel) teachContentPanel->MissionCompleted(static_cast<int>(it - missions.begin()));
    if (repeatMissionRange.find(teachMissionProgress) == std::string::npos)
        finishedMissions.push_back(teachMissionProgress);
    if (missionFinished >= lesson->second.missionCount) NextTeachStage();
}

bool TeachStageManager::FindNextTeachStage() {
    if (static_cast<size_t>(teachStageIndex) + 1 >= teachStageOrder.size()) return false;
    ++teachStageIndex;
    teachMissionProgress.clear();
    currentTeachStage = teachStageOrder[static_cast<size_t>(teachStageIndex)];
    ChangeEnemyStateOptions(currentTeachStage);
    missionFinished = 0;
    StartRoutine(WaitToInitMinionData());
    return true;
}

void TeachStageManager::NextTeachStage() {
    FindNextTeachStage();
    if (teachContentPanel) teachContentPanel->HideTeachStageContent();
    AudioManager::Instance().PlayFX("MissionFinished", true);
    EventCenter::Instance().EventTrigger(Events::PlayerDataReset);
}

void TeachStageManager::ChangeEnemyStateOptions(TeachStage teachStage) {
    if (teachStage == TeachStage::Fight) {
        dontConsumeShaQi = false;
        return;
    }
    LessonRules rules = RulesOf(teachStage);
    overrideEnemyTeachStage = {rules.option};
    designatedComboIndex = rules.combo;
    dontConsumeShaQi = rules.frozenShaQi;
}

engine::Routine TeachStageManager::WaitToInitMinionData() {
    co_await engine::Seconds(1);
    Minion* minion = currentMinion.Get();
    if (!minion) co_return;
    if (currentTeachStage == TeachStage::Fight)
        minion->ResetMinionData(500, 250);
    else
        minion->InitMinionData();
}

void TeachStageManager::TeachEnemyDead() {
    if (currentTeachStage != TeachStage::Fight) {
        GetNewEnemy();
        return;
    }
    EventCenter::Instance().EventTrigger(Events::TeachFinished);
    if (teachContentPanel) teachContentPanel->HideTeachIcon();
    SettingManager::haveBeenTaught = true;
    StartRoutine(WaitToTransitionToMainMenuScene());
}

void TeachStageManager::GetNewEnemy() {
    if (EnemySpawnManager* spawner = EnemySpawnManager::Instance()) currentMinion = spawner->SpawnEnemy();
}

engine::Routine TeachStageManager::WaitToTransitionToMainMenuScene() {
    co_await engine::Seconds(4);
    SceneMgr::Instance().TransitionToScene("TeachModeScene", "MainMenuScene");
}

namespace {
struct TeachTraceSection {
    bool added = false;
};
}  // namespace

void TeachStageManager::AddTraceSection() {
    bool& added = engine::Engine::Get().State<TeachTraceSection>().added;
    if (added) return;
    added = true;
    engine::Trace::AddSection("teach", []() -> engine::Trace::Json {
        TeachStageManager* m = TeachStageManager::Instance();
        if (!m) return nullptr;
        engine::Trace::Json j;
        j["stage"] = StageName(m->currentTeachStage);
        j["progress"] = m->teachMissionProgress;
        j["missionFinished"] = m->missionFinished;
        j["finished"] = m->finishedMissions;
        j["minionOptions"] = m->overrideEnemyTeachStage;
        j["comboIndex"] = m->designatedComboIndex;
        j["dontConsumeShaQi"] = m->dontConsumeShaQi;
        return j;
    });
}

}  // namespace game
