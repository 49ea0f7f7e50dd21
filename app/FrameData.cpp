/*
 * Derives attack timing from animation data, without running a fight. CollectFrameData installs
 * the engine systems and the game, then instantiates the fighter templates to learn which bones
 * carry hit volumes and telegraphs. Those bone paths are matched against the activation windows of
 * each attack's clip, giving one row per weapon and attack. FrameDataTable and FrameDataJson only
 * format finished rows and need no engine.
 */
#include "app/FrameData.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/animation/Animation.h"
#include "engine/core/Install.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/Game.h"
#include "game/Scripts/Effect/WarningLight.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/Player/PlayerWeapon.h"

namespace app {

namespace {

using game::AnimationSO;
using game::WeaponSO;

struct Fighter {
    const char* templatePath;
    bool required;  // the player always exists; the minion may not yet
};
constexpr Fighter kFighters[] = {{"Character/Player", true}, {"Character/Minion", false}};

// The bone sets are compared as plain strings with the bone names in clip windows, so their paths
// must start from the same node as the clips' paths.
struct Weapon {
    std::string name;
    std::shared_ptr<WeaponSO> so;
    std::set<std::string> hitBones, tellBones, lightBones;  // paths below the animated node
};

Weapon WeaponNamed(std::string name, std::shared_ptr<WeaponSO> so) {
    Weapon w;
    w.name = std::move(name);
    w.so = std::move(so);
    return w;
}

// The path of `n` below `root`, as clip tracks name bones.
std::string PathBelow(const engine::Node& root, const engine::Node* n) {
    // Walks up from the node and puts each name in front: Blade under Hand under the root gives
    // "Hand/Blade". The root itself gives an empty path.
    std::string path;
    for (; n && n != &root; n = n->Parent()) path = path.empty() ? n->Name() : n->Name() + "/" + path;
    return path;
}

// The weapons a template's fighter holds, with the bones of its hit volumes and telegraphs.
void WeaponsOf(engine::Node& copy, std::vector<Weapon>& out) {
    auto* player = copy.FindInChildren<engine::AnimationPlayer>(true);
    if (!player) return;
    const engine::Node& root = player->GetNode();
    std::vector<Weapon> found;
    if (auto* pw = copy.FindInChildren<game::PlayerWeapon>(true)) {
        found.push_back(WeaponNamed("Weapon1", pw->weapon_1_SO));
        found.push_back(WeaponNamed("Weapon2", pw->weapon_2_SO));
    }
    // The suffix is the number of weapons found so far, so three of these with no PlayerWeapon
    // become Minion, Minion1 and Minion2.
    for (auto* mw : copy.FindAllInChildren<game::MinionWeapon>(true))
        found.push_back(WeaponNamed(found.empty() ? "Minion" : "Minion" + std::to_string(found.size()),
                                    mw->minionWeaponSO));
    // A hit volume belongs to the weapon it names; the telegraphs to every weapon of the fighter.
    std::vector<std::pair<std::shared_ptr<WeaponSO>, std::string>> hits;
    for (auto* a : copy.FindAllInChildren<game::Attack>(true))
        hits.push_back({a->weaponSO, PathBelow(root, &a->GetNode())});
    std::set<std::string> tells;
    for (auto* t : copy.FindAllInChildren<game::PreAttack>(true))
        tells.insert(PathBelow(root, &t->GetNode()));
    std::set<std::string> lights;
    for (auto* l : copy.FindAllInChildren<game::WarningLight>(true))
        lights.insert(PathBelow(root, &l->GetNode()));
    for (auto& w : found) {
        // Dropping entries without a record here lets later code dereference `so` unchecked. They
        // still count in found.size() below.
        if (!w.so) continue;
        w.lightBones = lights;
        // A fighter with a single entry gets every hit volume, whatever record the volume names;
        // with more entries the record pointers must be equal.
        for (auto& [so, path] : hits)
            if (so == w.so || found.size() == 1) w.hitBones.insert(path);
        w.tellBones = tells;
        out.push_back(std::move(w));
    }
}

// Attack records of a weapon in the order a player meets them: combos, follow-ups, the counter.
std::vector<std::shared_ptr<AnimationSO>> AttacksOf(const WeaponSO& w) {
    std::vector<std::shared_ptr<AnimationSO>> out;
    // Duplicates are judged by pointer and the first place wins: combos A B and A C with follow-up
    // B give A, B, C. Null entries and records of another animation type are left out.
    auto add = [&](const std::shared_ptr<AnimationSO>& so) {
        if (so && so->animationType == game::AnimationType::Attack &&
            std::find(out.begin(), out.end(), so) == out.end())
            out.push_back(so);
    };
    for (auto& combo : w.weaponComboList)
        for (auto& so : combo.comboList) add(so);
    for (auto& so : w.insertatk_SOList) add(so);
    for (auto& so : w.specialatk_SOList) add(so);
    return out;
}

FrameDataRow RowOf(const Weapon& w, const AnimationSO& so) {
    FrameDataRow r;
    r.weapon = w.name;
    r.record = engine::Resources::Get().RecordPath(&so);
    r.atkType = engine::EnumName(so.atkType);
    r.combo = so.nextComboTime;
    r.endsChain = so.isEndAtk;
    r.cost = so.shaqiConsumption;
    // Every type other than Light takes the heavy base figures.
    const bool light = so.atkType == game::AttackType::Light;
    r.damage = (light ? w.so->lightAttackBasicDamage : w.so->heavyAttackBasicDamage) + so.addedDamage;
    r.impulse = (light ? w.so->lightAttackBasicImpulse : w.so->heavyAttackBasicImpulse) + so.addedImpulse;
    // Without a clip the row keeps its damage and cost but has no hits and a total of 0.
    if (!so.animationClip) return r;
    const engine::Clip& clip = *so.animationClip;
    r.total = clip.length;
    for (auto& win : clip.ActivationWindows()) {
        if (w.hitBones.count(win.bone)) {
            ++r.hits;
            // The optional is tested for presence, so a window opening at 0 s counts as set. The
            // smallest remainder of the clip belongs to the window that closes last.
            r.startup = r.startup ? std::min(*r.startup, win.start) : win.start;
            r.recovery = r.recovery ? std::min(*r.recovery, clip.length - win.end) : clip.length - win.end;
        }
        if (w.tellBones.count(win.bone)) r.tell = r.tell ? std::min(*r.tell, win.start) : win.start;
        if (w.lightBones.count(win.bone)) r.light = r.light ? std::min(*r.light, win.start) : win.start;
    }
    // Gaps between windows count as active: in a 1.0 s clip with windows 0.2 to 0.3 and 0.5 to
    // 0.6, startup is 0.2, recovery 0.4 and active 0.4. Recovery is set whenever startup is.
    if (r.startup) r.active = clip.length - *r.recovery - *r.startup;
    return r;
}

}  // namespace

int FramesAt120(float seconds) {
    // Rounds to nearest because a float may sit just under the exact value: 0.35f times 120 is
    // about 41.9999993, which truncation would turn into 41 instead of 42.
    return int(std::lround(double(seconds) * 120.0));
}

FrameDataResult CollectFrameData(engine::Engine& engine, const std::string& assets,
                                 const std::string& weapon) {
    FrameDataResult result;
    engine::InstallSystems(engine);
    game::GameOptions go;
    go.assetsDir = assets;
    go.headless = true;
    if (!game::Install(engine, go)) {
        result.exitCode = 1;
        result.error = "the game could not be installed";
        return result;
    }
    engine::Resources& res = engine::Resources::Get();
    std::vector<Weapon> weapons;
    for (const Fighter& f : kFighters) {
        std::string error;
        // Checking for the file first means a missing template is not instantiated at all. An
        // optional fighter is skipped both when its file is absent and when no copy comes back.
        const bool exists = !res.FileFor(f.templatePath, ".json", error).empty();
        engine::Node* copy = exists ? res.Instantiate(f.templatePath) : nullptr;
        if (!copy) {
            if (!f.required) continue;
            result.exitCode = 1;
            result.error =
                fmt::format("the fighter template '{}' does not load below '{}'", f.templatePath, assets);
            return result;
        }
        WeaponsOf(*copy, weapons);
    }
    // Collected before the filter so that the error message can list every weapon.
    std::vector<std::string> names;
    for (auto& w : weapons) names.push_back(w.name);
    if (!weapon.empty()) {
        auto it = std::find_if(weapons.begin(), weapons.end(), [&](const Weapon& w) {
            return w.name == weapon || res.RecordPath(w.so.get()) == weapon;
        });
        if (it == weapons.end()) {
            result.exitCode = 2;
            result.error =
                fmt::format("--frame-data: no weapon '{}' (there are: {})", weapon, fmt::join(names, ", "));
            return result;
        }
        // The braces copy the element before the vector's old contents are replaced, so `it` may
        // point into the same vector.
        weapons = {*it};
    }
    for (auto& w : weapons)
        for (auto& so : AttacksOf(*w.so)) result.rows.push_back(RowOf(w, *so));
    return result;
}

std::string FrameDataTable(const std::vector<FrameDataRow>& rows) {
    // The combo point and the total are plain floats, so they never show as "-"; a zero prints as
    // "0.000 (0)".
    auto time = [](const std::optional<float>& s) {
        return s ? fmt::format("{:.3f} ({})", *s, FramesAt120(*s)) : std::string("-");
    };
    // Row 0 is the header and fixes the column count: `width` is sized from it, so each row pushed
    // below needs exactly as many cells. The tell time appears only in the JSON.
    std::vector<std::vector<std::string>> cells{{"weapon", "attack", "type", "light s (f)", "startup s (f)",
                                                 "active s (f)", "recovery s (f)", "combo point s (f)",
                                                 "total s (f)", "hits", "ShaQi", "damage", "impulse"}};
    for (auto& r : rows) {
        // For a path without a slash, npos + 1 wraps to 0 and the whole path is kept.
        std::string name = r.record.substr(r.record.find_last_of('/') + 1) + (r.endsChain ? " (end)" : "");
        cells.push_back({r.weapon, name, r.atkType, time(r.light), time(r.startup), time(r.active),
                         time(r.recovery), time(r.combo), time(r.total), std::to_string(r.hits),
                         std::to_string(r.cost), std::to_string(r.damage), std::to_string(r.impulse)});
    }
    std::vector<size_t> width(cells[0].size(), 0);
    for (auto& row : cells)
        for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
    std::string out;
    auto line = [&](const std::vector<std::string>& row) {
        out += "|";
        for (size_t i = 0; i < row.size(); ++i)
            out += " " + row[i] + std::string(width[i] - row[i].size(), ' ') + " |";
        out += "\n";
    };
    line(cells[0]);
    std::vector<std::string> rule;
    for (size_t w : width) rule.push_back(std::string(w, '-'));
    line(rule);
    for (size_t i = 1; i < cells.size(); ++i) line(cells[i]);
    return out;
}

std::string FrameDataJson(const std::vector<FrameDataRow>& rows) {
    // Starts as an explicit array so that an empty list of rows is written as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    auto time = [](const std::optional<float>& s) -> nlohmann::json {
        if (!s) return nullptr;
        // Rounding in double to four decimals removes the noise of widening a float, so 0.35f is
        // written as 0.35. The frame count comes from the unrounded value.
        return {{"seconds", std::round(double(*s) * 1e4) / 1e4}, {"frames", FramesAt120(*s)}};
    };
    for (auto& r : rows)
        list.push_back({{"weapon", r.weapon},
                        {"record", r.record},
                        {"atkType", r.atkType},
                        {"startup", time(r.startup)},
                        {"active", time(r.active)},
                        {"recovery", time(r.recovery)},
                        {"tell", time(r.tell)},
                        {"light", time(r.light)},
                        {"nextComboTime", time(r.combo)},
                        {"total", time(r.total)},
                        {"hits", r.hits},
                        {"isEndAtk", r.endsChain},
                        {"shaqiConsumption", r.cost},
                        {"damage", r.damage},
                        {"impulse", r.impulse}});
    return nlohmann::json{{"frameRate", 120}, {"attacks", list}}.dump(1) + "\n";
}

}  // namespace app
