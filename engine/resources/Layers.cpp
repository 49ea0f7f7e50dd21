/*
 * Keeps layer names in one table of 32 slots, built on first use and shared by the lookups and the
 * setter. Names match exactly, and the lowest slot wins when two share a name.
 */
#include "engine/resources/Layers.h"

#include <array>

namespace engine::Layers {

namespace {
std::array<std::string, 32>& Table() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so without this an empty name would match slot 3 in the
    // starting table.
    if (name.empty()) return -1;
    auto& t = Table();
    for (int i = 0; i < 32; ++i)
        if (t[i] == name) return i;
    return -1;
}

const std::string& LayerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer > 31) return none;
    return Table()[layer];
}

void SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer > 31) return;
    Table()[layer] = name;
}

}  // namespace engine::Layers
