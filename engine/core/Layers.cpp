#include "engine/core/Layers.h"

#include <array>

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct LayerNames {
    std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        return n;
    }();
};

std::array<std::string, Layers::kCount>& Names() {
    return EngineStateOrStandIn<LayerNames>().names;
}

template <class List>
uint32_t MaskOf(const List& names) {
    uint32_t bits = 0;
    for (const std::string& name : names) {
        int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            Log::Warning("Layer mask: there is no layer named '{}'", name);
            continue;
        }
        // A repeated name just sets the same bit again; 1u keeps the shift to layer 31 unsigned.
        bits |= 1u << layer;
    }
    return bits;
}

}  // namespace

int Layers::NameToLayer(const std::string& name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[layer];
}

bool Layers::SetName(int layer, const std::string& name) {
    if (layer < 0 || layer >= kCount) {
        Log::Warning("Layers::SetName: layer {} is outside 0..31", layer);
        return false;
    }
    if (name.empty()) {
        Log::Warning("Layers::SetName: layer {} needs a name", layer);
        return false;
    }
    // Giving a layer the name it already has is allowed; another layer's name is not, as
    // NameToLayer returns only the first match.
    int other = NameToLayer(name);
    if (other >= 0 && other != layer) {
        Log::Warning("Layers::SetName: the name '{}' is already layer {}", name, other);
        return false;
    }
    Names()[layer] = name;
    return true;
}

uint32_t Layers::Mask(std::initializer_list<std::string> names) {
    return MaskOf(names);
}
uint32_t Layers::Mask(const std::vector<std::string>& names) {
    return MaskOf(names);
}

void Layers::ResetNames() {
    auto& names = Names();
    for (auto& n : names) n.clear();
    names[0] = "Default";
}

bool FieldCodec<LayerMask>::Read(const Json& j, LayerMask& v, LoadContext&, std::string& err) {
    // Both checks are needed as a non-negative whole number may be stored as signed or unsigned; 5
    // gives layers 0 and 2.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<int64_t>() >= 0)) {
        uint64_t bits = j.get<uint64_t>();
        if (bits > 0xffffffffull) {
            err = "a layer mask has 32 bits, got " + std::to_string(bits);
            return false;
        }
        v = LayerMask(static_cast<uint32_t>(bits));
        return true;
    }
    if (!j.is_array()) return detail::TypeError(err, "a layer mask (a number or a list of layer names)", j);
    // Gathered apart from v, which keeps its old value when a later entry is bad.
    uint32_t bits = 0;
    for (auto& e : j) {
        if (!e.is_string()) return detail::TypeError(err, "a layer name", e);
        int layer = Layers::NameToLayer(e.get<std::string>());
        if (layer < 0) {
            err = "there is no layer named '" + e.get<std::string>() + "'";
            return false;
        }
        bits |= 1u << layer;
    }
    v = LayerMask(bits);
    return true;
}

}  // namespace engine
