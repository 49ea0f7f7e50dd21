#pragma once
// `shaqi --frame-data`: the timing and the numbers of every attack of the fighters' weapons, read
// from the records, their clips and the fighters' templates (which bones carry hit volumes).
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

struct FrameDataRow {
    std::string weapon;  // "Weapon1", "Weapon2", "Minion"
    std::string record;  // resource path of the attack record
    std::string atkType;
    // Seconds; empty when the clip never opens a hit volume.
    std::optional<float> startup;   // until a hit volume first opens
    std::optional<float> active;    // from the first opening to the last closing
    std::optional<float> recovery;  // from the last closing to the end of the clip
    std::optional<float> tell;      // when the blow's telegraph for an enemy's guard first opens
    std::optional<float> light;     // when a warning light first shows (a minion's blue or red blow)
    int hits = 0;                   // hit windows
    float combo = 0;                // nextComboTime
    float total = 0;                // the clip's length
    bool endsChain = false;         // isEndAtk
    int cost = 0;                   // shaqiConsumption
    int damage = 0, impulse = 0;    // before the random spread and criticals
};

struct FrameDataResult {
    int exitCode = 0;
    std::string error;
    std::vector<FrameDataRow> rows;
};

// The rows of the weapon named `weapon` (a name above or the weapon record's path), of every weapon
// when it is empty. An unknown weapon is exit code 2, a resource root without fighters 1.
FrameDataResult CollectFrameData(engine::Engine& engine, const std::string& assets,
                                 const std::string& weapon);

// Frames at the game's 120 Hz.
int FramesAt120(float seconds);
// A Markdown table, seconds with frames in brackets.
std::string FrameDataTable(const std::vector<FrameDataRow>& rows);
// One JSON object: {"frameRate": 120, "attacks": [...]}, times in seconds and frames.
std::string FrameDataJson(const std::vector<FrameDataRow>& rows);

}  // namespace app
