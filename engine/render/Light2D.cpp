/*
 * Describes the light component to the type registry, field by field, and pairs each light type
 * with its text name.
 */
#include "engine/render/Light2D.h"

#include "engine/core/Reflect.h"

namespace engine {

template <>
struct EnumNames<LightType> {
    static const std::vector<std::pair<const char*, LightType>>& Table() {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid. A new LightType needs its own entry here.
        static const std::vector<std::pair<const char*, LightType>> t = {{"Global", LightType::Global},
                                                                         {"Point", LightType::Point}};
        return t;
    }
};

void RegisterLight2D(TypeRegistry& types) {
    RegisterComponent<Light2D>(types, "Light2D", [](auto& r) {
        r.Field("type", &Light2D::type);
        r.Field("color", &Light2D::color);
        r.Field("intensity", &Light2D::intensity);
        r.Field("radius", &Light2D::radius);
        r.Field("innerRadius", &Light2D::innerRadius);
        r.Field("falloff", &Light2D::falloff);
    });
}

}  // namespace engine
