/*
 * Finds the component registry, which each engine holds as its own state.
 */
#include "engine/core/Reflect.h"

#include "engine/core/Engine.h"

namespace engine {

TypeRegistry& TypeRegistry::Get() {
    return Of(Engine::Get());
}
TypeRegistry& TypeRegistry::Of(Engine& engine) {
    return engine.State<TypeRegistry>();
}

}  // namespace engine
