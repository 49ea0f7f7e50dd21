#pragma once
// Names of the 32 node layers, and layer masks built from them. The table is project-wide (not per
// engine): the game names its layers once at start and every scene uses the same numbering.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;

    // -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    // "" for an unnamed layer or an index outside 0..31.
    static std::string LayerToName(int layer);
    // False (with a warning) for an index outside 0..31, an empty name, or a name another layer has.
    static bool SetName(int layer, const std::string& name);
    // The bits of the named layers; an unknown name is left out with a warning.
    static uint32_t Mask(std::initializer_list<std::string> names);
    static uint32_t Mask(const std::vector<std::string>& names);
    // Only layer 0 ("Default") named again; for tests.
    static void ResetNames();
};

// An authored set of layers: a whole number (the bits) or a list of layer names.
struct LayerMask {
    uint32_t value = 0;
    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t bits) : value(bits) {}    // NOLINT: masks are plain bits
    constexpr operator uint32_t() const { return value; }  // NOLINT
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
    static constexpr LayerMask All() { return LayerMask(0xffffffffu); }
};

template <>
struct FieldCodec<LayerMask> {
    static bool Read(const Json& j, LayerMask& v, LoadContext&, std::string& err);
};

}  // namespace engine
