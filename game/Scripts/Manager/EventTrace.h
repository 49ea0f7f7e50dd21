#pragma once
// Raised events go into the trace with their payload as JSON where it has one.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/automation/Trace.h"
#include "engine/core/Reflect.h"

namespace game {

// Specialise for payload records that should show their fields in traces.
template <class T, class Enable = void>
struct TracePayload {
    static nlohmann::json ToJson(const T& v) {
        if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
            return v;
        } else if constexpr (std::is_convertible_v<T, std::string>) {
            return std::string(v);
        } else if constexpr (std::is_enum_v<T>) {
            if constexpr (requires { engine::EnumNames<T>::Table(); })
                return engine::EnumName(v);
            else
                return static_cast<long long>(v);
        } else {
            return nullptr;
        }
    }
};

template <class T>
void TraceRaisedEvent(std::string_view name, const T& payload) {
    if (!engine::Trace::Collecting()) return;
    engine::Trace::NoteEvent(std::string(name), TracePayload<std::decay_t<T>>::ToJson(payload));
}
inline void TraceRaisedEvent(std::string_view name) {
    if (engine::Trace::Collecting()) engine::Trace::NoteEvent(std::string(name), nullptr);
}

}  // namespace game
