#pragma once
// Engine use: teaches an engine's asset check what the physics cannot take.
namespace engine {

class Resources;

void RegisterPhysicsChecks(Resources& resources);

}  // namespace engine
