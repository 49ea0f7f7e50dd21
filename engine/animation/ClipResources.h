#pragma once
// Engine use: teaches an engine's resources to resolve clips and to check clip and pose files.
namespace engine {

class Resources;

void RegisterClipResources(Resources& resources);

}  // namespace engine
