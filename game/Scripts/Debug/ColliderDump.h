#pragma once
// A development aid: once, before its scene's first frame, logs every collider of the scene with its
// placement, bounds and body as one message.
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Scene;
class Shape;
}  // namespace engine

namespace game {

class ColliderDump : public engine::Component {
public:
    void OnStart() override;

    // The report of one scene (every scene loaded when null), one line each, each ending in "\n".
    static std::string Report(const engine::Scene* scene);
    // For a box: its offset and size; "-" for any other shape.
    static std::string GetOffsetIfBox(const engine::Shape& c);
    // For a box: whether it is merged into a composite (never, in this engine); "-" otherwise.
    static std::string GetUsedByComposite(const engine::Shape& c);
};

}  // namespace game
