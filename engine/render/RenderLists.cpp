/*
 * Looks the lists up in the engine's state at each call.
 */
#include "engine/render/RenderLists.h"

#include "engine/core/EngineState.h"

namespace engine {

RenderLists& RenderLists::Current() {
    return EngineStateOrStandIn<RenderLists>();
}

}  // namespace engine
