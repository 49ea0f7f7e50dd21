#include "game/Game.h"

#include "engine/animation/ClipLibrary.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/GameManager.h"

namespace game {

namespace {

// Clips and pose files as resources, until the engine's own clip resolver is in: templates name
// their clips by resource path, and --check-assets must know clip and pose files apart from
// templates (both have a "name").
void RegisterClipFiles() {
    static const bool once = [] {
        auto isClip = [](const engine::Json& d) {
            return d.is_object() && (d.contains("length") || d.contains("tracks") || d.contains("keys"));
        };
        engine::Resources::RegisterResolver("clip", [](const std::string& path, std::string& error) {
            if (engine::Resources::Get().FileFor(path, ".json", error).empty()) return std::shared_ptr<void>();
            return std::const_pointer_cast<void>(
                std::static_pointer_cast<const void>(engine::ClipLibrary::Load(path, error)));
        });
        engine::Resources::RegisterFileKind(
            "clip", isClip, [](const std::string& path, const engine::Json& doc, std::vector<std::string>& problems) {
                std::string error;
                if (!engine::LoadClipFromJson(doc, engine::Resources::FileName(path), error)) problems.push_back(error);
            });
        engine::Resources::RegisterFileKind(
            "poses", [isClip](const engine::Json& d) { return d.is_object() && d.contains("poses") && !isClip(d); },
            [](const std::string& path, const engine::Json& doc, std::vector<std::string>& problems) {
                std::string error;
                if (!engine::LoadPoseLibraryFromJson(doc, engine::Resources::FileName(path), error))
                    problems.push_back(error);
            });
        return true;
    }();
    (void)once;
}

}  // namespace

bool Install(engine::Engine& engine, const GameOptions& options) {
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
    GameManager::touchControls = options.touch;
    RegisterClipFiles();
    // Every scene file under Scenes/ becomes loadable by its name.
    engine::Resources::Install(engine, options.assetsDir);
    return true;
}

}  // namespace game
