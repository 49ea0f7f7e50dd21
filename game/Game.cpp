#include "game/Game.h"

#include "engine/automation/Trace.h"
#include "engine/physics/Physics.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/StickController.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Player/MobileInputBtn.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerDebugKeys.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/Training/AttractMode.h"
#include "game/Scripts/Training/AutoPlayer.h"
#include "game/Scripts/Training/TrainingOverlay.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game {

bool Install(engine::Engine& engine, const GameOptions& options) {
    RegisterComponents(engine);
    engine::Layers::SetName(8, "Player");
    engine::Layers::SetName(9, "Enemy");
    // Level geometry, and the trigger volumes on layers of their own so that the Player/Enemy
    // switch only decides whether fighters' bodies push each other.
    engine::Layers::SetName(10, "Ground");
    engine::Layers::SetName(11, "Wall");
    engine::Layers::SetName(12, "Attack");
    engine::Layers::SetName(13, "Parry");
    engine::Layers::SetName(14, "PerfectDodge");
    engine::Layers::SetName(15, "Sensor");
    // World units are roughly a tenth of a metre: fighters fall fast and land crisp.
    engine::Physics::SetGravity({0, -100, 0});
    GameManager::touchControls = options.touch;
    Player::AddTraceSection();
    TeachStageManager::AddTraceSection();
    Minion::AddTraceSection();
    EnemySpawnManager::AddTraceSection();
    MobileInputBtn::AddTraceSection();
    CameraController::AddTraceSection();
    if (options.debug) engine.Install(engine::SystemSlot::DebugKeys, std::make_unique<PlayerDebugKeys>());
    engine.Install(engine::SystemSlot::Extra, std::make_unique<TrainingOverlay>());
    // With --bot the bot is the player already; the menu it dies back to stays quiet.
    if (!options.bot)
        engine.Install(engine::SystemSlot::Autoplay,
                       std::make_unique<AttractMode>(options.botSkill, options.seed));
    if (options.bot) {
        auto* bot = engine.Install(engine::SystemSlot::Autoplay,
                                   std::make_unique<AutoPlayer>(options.botSkill, options.seed));
        engine::Trace::AddSection("bot", [bot]() -> nlohmann::json {
            BotSituation s;
            if (!AutoPlayer::Look(s)) return nullptr;
            return {{"answer", BotBrain::AnswerName(bot->Brain().CurrentAnswer())},
                    {"foe", s.foe ? nlohmann::json(s.foe->name) : nlohmann::json(nullptr)}};
        });
    }
    // Every scene file under Scenes/ becomes loadable by its name.
    auto& resources = engine::Resources::Install(engine, options.assetsDir);
    // Loaded by names fixed in code, so only the check can find them missing before a run does.
    resources.RequireFile("UI/Canvas", "the UI manager builds every panel on it");
    for (const char* scene : {"MainMenuScene", "TeachModeScene", "EndlessModeScene"})
        resources.RequireFile(std::string("Scenes/") + scene, "the scene flow changes to it by name");
    AddAssetRules(resources);
    // Sounds carried by animation records play as effects.
    AnimationManagement::PlaySound() = [](const engine::AudioClipPtr& clip) {
        AudioManager::Instance().PlayFX(clip);
    };
    PlayerSounds::PlayFXHook() = [](const std::string& name, bool isRandom,
                                    PlayerSounds::SourceCallback callBack) {
        AudioManager::Instance().PlayFX(name, isRandom, std::move(callBack));
    };
    PlayerSounds::StopFXHook() = [](engine::AudioSource* source) { AudioManager::Instance().StopFX(source); };
    // Traces list the live panels every frame (empty until the panel manager is first used).
    engine::Trace::AddSection("panels", [] {
        nlohmann::json names = nlohmann::json::array();
        if (UIManager::Exists())
            for (auto& n : UIManager::Instance().LivePanels()) names.push_back(n);
        return names;
    });
    // The fight's global facts: who is attacking, the shadow step, and the hits of the frame.
    engine::Trace::AddSection("attacking", []() -> nlohmann::json {
        if (!GameManager::Exists()) return nullptr;
        nlohmann::json list = nlohmann::json::array();
        for (CharacterIndex i : GameManager::Instance().attackingCharacters)
            list.push_back(engine::EnumName(i));
        return list;
    });
    engine::Trace::AddSection("shadowing", []() -> nlohmann::json {
        if (!GameManager::Exists()) return nullptr;
        return GameManager::Instance().isShadowing;
    });
    engine::Trace::AddSection("hits", []() -> nlohmann::json {
        nlohmann::json list = nlohmann::json::array();
        if (HitLog::Exists())
            for (const HitLog::Hit& h : HitLog::Instance().ThisFrame())
                list.push_back({{"attacker", h.attacker},
                                {"receiver", h.receiver},
                                {"damage", h.damage},
                                {"impulse", h.impulse},
                                {"hitedDir", h.hitedDir},
                                {"parried", h.parried},
                                {"perfect", h.perfect},
                                {"broke", h.broke}});
        return list;
    });
    engine::Trace::AddSection("settings", [] {
        nlohmann::json s{{"openStickEffect", SettingManager::openStickEffect},
                         {"openBlurEffect", SettingManager::openBlurEffect},
                         {"openTrailEffect", SettingManager::openTrailEffect},
                         {"fxValue", SettingManager::fxValue},
                         {"bgmValue", SettingManager::bgmValue},
                         {"haveBeenTaught", SettingManager::haveBeenTaught}};
        // The switches in effect now are the ones above but these, which wait for the next fight.
        if (StickController::LinesWaitForNextFight())
            s["fromNextFight"] = nlohmann::json::array({"openStickEffect"});
        return s;
    });
    // What holds the time scale (so that a long run can tell a pause from a slow motion left running).
    // Unhashed: it only explains timeScale, and the summary hashes of existing runs stay as they were.
    engine::Trace::AddSection(
        "timeSources",
        []() -> nlohmann::json {
            if (!TimeScaleMixer::Exists()) return {{"paused", false}, {"running", nlohmann::json::array()}};
            auto& mixer = TimeScaleMixer::Instance();
            nlohmann::json running = nlohmann::json::array();
            for (auto& [name, value] : mixer.Running()) running.push_back({{"name", name}, {"value", value}});
            return {{"paused", mixer.Paused()}, {"running", std::move(running)}};
        },
        false);
    return true;
}

}  // namespace game
