#pragma once
// Clip and pose files: parsing, and loading by resource path with a cache.
//
// A clip file ("Character/Clips/Player/Light1.json"):
//   {"name": "Light1", "length": 0.6, "loop": false, "poses": "Character/Poses/Player",
//    "keys": [{"t": 0, "pose": "Ready"}, {"t": 0.15, "pose": "WindUp", "interp": "easeInOut"},
//             {"t": 0.3, "pose": "Strike", "set": {"Body/ArmR": {"rotation": 95}}}],
//    "tracks": [{"bone": "Body/ArmR/Blade/Hit", "active": [[0, false], [0.2, true], [0.35, false]]},
//               {"bone": "Body", "scaleX": [[0.2, 1], [0.25, 1.3], [0.4, 1, "easeInOut"]]}]}
// A pose file ("Character/Poses/Player.json"):
//   {"poses": {"Ready": {"Body": {"position": [0, 20], "rotation": 0}, "Body/ArmR": {"rotation": -20}}}}
//
// Either may lie anywhere below the resource root; the loader and --check-assets tell them apart by
// content: a JSON object with "length", "tracks" or "keys" is a clip, one with "poses" and none of
// those is a pose file. Templates, records and scenes use none of these keys.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Clip.h"

namespace engine {

// Values of one bone in a pose; what is not given is not keyed.
struct BoneValues {
    std::optional<Vec2> position;
    std::optional<float> rotation, scaleX, scaleY, alpha;
    std::optional<Color> color;
};

// A pose's bones as ranges of its library's tables (see PoseLibrary).
struct Pose {
    uint32_t first = 0;  // into PoseLibrary's bone table
    uint32_t count = 0;
};

// Named poses that several clips of one skeleton share, so hand-written clips stay short and agree.
// A player's library holds thousands of bone entries, most with one value; they are kept as a bone
// name index, a mask of the values given and those values, instead of a path and a full BoneValues.
class PoseLibrary {
public:
    std::string file;
    std::map<std::string, Pose> poses;

    const Pose* Find(const std::string& name) const {
        auto it = poses.find(name);
        return it == poses.end() ? nullptr : &it->second;
    }
    // The pose's bones and their values, in the order they were added.
    std::vector<std::pair<std::string, BoneValues>> Bones(const Pose& pose) const;
    // Adds a pose (a name already there keeps its first bones); false, with `error` set, when the
    // library cannot hold it.
    bool Add(const std::string& name, const std::vector<std::pair<std::string, BoneValues>>& bones,
             std::string& error);
    void Trim();  // gives back the tables' spare room once every pose is in

private:
    struct Entry {
        uint16_t name = 0;   // into names_
        uint16_t given = 0;  // bits of the values present, in the order of BoneValues
        uint32_t value = 0;  // first of them in values_
    };
    std::vector<std::string> names_;
    std::map<std::string, uint16_t, std::less<>> nameIndex_;
    std::vector<Entry> entries_;
    std::vector<float> values_;
};

using PoseResolver =
    std::function<std::shared_ptr<const PoseLibrary>(const std::string& path, std::string& error)>;

// Parses a clip. `file` names it in messages (and gives the clip its name when it has none); pose
// libraries named by the clip come from `poses` (default: ClipLibrary::LoadPoses). Returns null and
// sets `error` on bad input.
std::shared_ptr<Clip> LoadClipFromJson(const nlohmann::json& json, const std::string& file,
                                       std::string& error, const PoseResolver& poses = {});
std::shared_ptr<PoseLibrary> LoadPoseLibraryFromJson(const nlohmann::json& json, const std::string& file,
                                                     std::string& error);

bool IsClipFileJson(const nlohmann::json& doc);
bool IsPoseFileJson(const nlohmann::json& doc);

// Loads clips and pose libraries by resource path (no extension, below the root). Every load of one
// path returns the same shared instance.
class ClipLibrary {
public:
    static void SetRoot(std::string directory);  // also forgets what was loaded
    static const std::string& Root();
    static std::shared_ptr<const Clip> Load(const std::string& path, std::string& error);
    static std::shared_ptr<const Clip> Load(const std::string& path);  // logs the error
    static std::shared_ptr<const PoseLibrary> LoadPoses(const std::string& path, std::string& error);
    static void Clear();
};

}  // namespace engine
