/*
 * Keeps the layer names in the engine's state, so they belong to an engine and not to the process.
 * Set and Reset replace the whole table, after which positions obtained earlier may be stale.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>

#include "engine/core/EngineState.h"

namespace engine {

namespace {
std::vector<std::string> DefaultNames() {
    return {"BackGround", "Default", "Character", "Effect", "ForeGround", "UI"};
}
struct SortingLayerTable {
    std::vector<std::string> names = DefaultNames();
};
std::vector<std::string>& LayerNames() {
    return EngineStateOrStandIn<SortingLayerTable>().names;
}
}  // namespace

const std::vector<std::string>& SortingLayers::Names() {
    return LayerNames();
}
void SortingLayers::Set(std::vector<std::string> names) {
    LayerNames() = std::move(names);
}
void SortingLayers::Reset() {
    LayerNames() = DefaultNames();
}

// Exact, case-sensitive match; of duplicate names the first wins. By default "Character" gives 2.
int SortingLayers::IndexOf(const std::string& name) {
    auto& t = LayerNames();
    auto it = std::find(t.begin(), t.end(), name);
    return it == t.end() ? -1 : static_cast<int>(it - t.begin());
}

}  // namespace engine
