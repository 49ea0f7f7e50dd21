#pragma once
// Names of the 32 node layers. The engine names a few; the game names its own at start. Data files
// may give a layer by name or by number.
#include <string>

namespace engine::Layers {

// -1 when no layer has that name.
int NameToLayer(const std::string& name);
// Empty for an unnamed layer or one outside 0..31.
const std::string& LayerToName(int layer);
// Names layer 0..31 (an empty name clears it); out-of-range layers are ignored.
void SetLayerName(int layer, const std::string& name);

}  // namespace engine::Layers
