#pragma once
// State an area keeps per engine, for areas that may also be used with no engine at all (tools that
// only parse data): then a stand-in of the process serves, which no engine ever reads.
#include "engine/core/Engine.h"

namespace engine {

template <class T>
T& EngineStateOrStandIn() {
    if (Engine* e = Engine::Current()) return e->State<T>();
    static T standIn;
    return standIn;
}

}  // namespace engine
