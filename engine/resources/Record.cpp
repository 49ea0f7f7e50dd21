/*
 * Finds the record registry in an engine's own state, so lookups follow the current engine.
 */
#include "engine/resources/Record.h"

#include "engine/core/Engine.h"

namespace engine {

RecordRegistry& RecordRegistry::Get() {
    return Of(Engine::Get());
}
RecordRegistry& RecordRegistry::Of(Engine& engine) {
    return engine.State<RecordRegistry>();
}

}  // namespace engine
