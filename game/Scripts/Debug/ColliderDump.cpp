/*
 * Builds a text report of the colliders in a scene and logs it when the component starts. Report
 * gathers the shapes and passes those on active nodes to AppendBlock, which writes a block of
 * lines for each, using the helpers above it for vectors, type names and the root node. The data
 * is only read, so the scene is left as it was.
 */
#include "game/Scripts/Debug/ColliderDump.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"

namespace game {

namespace {

const char* Bool(bool b) {
    return b ? "True" : "False";
}

// Rounds to two decimals, so an offset of 0.004 is shown as 0.00.
std::string V3(engine::Vec3 v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

std::string V2(engine::Vec2 v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

const char* TypeName(const engine::Shape& c) {
    switch (c.Kind()) {
        case engine::ShapeKind::Box:
            return "BoxShape";
        case engine::ShapeKind::Circle:
            return "CircleShape";
        case engine::ShapeKind::Capsule:
            return "CapsuleShape";
    }
    // Reached only for a kind that has no case above.
    return "Shape";
}

const engine::Node& Root(const engine::Node& n) {
    // Walks with a pointer because a reference cannot be reseated. A node without a parent is its
    // own root.
    const engine::Node* r = &n;
    while (r->Parent()) r = r->Parent();
    return *r;
}

void AppendBlock(std::string& out, const engine::Shape& c) {
    const engine::Node& n = c.GetNode();
    // The collider's object and the object are one node here; both names are kept for the reader.
    out += "Name: " + n.Name() + "  GO: " + n.Name() + "  Tag: " + n.Tag() + "\n";
    out += fmt::format("  type: {}  isTrigger: {}  enabled: {}\n", TypeName(c), Bool(c.sensor),
                       Bool(c.Enabled()));
    out += fmt::format("  transform pos: {}  localPos: {}  root: {}\n", V3(n.WorldPosition()),
                       V3(n.LocalPosition()), Root(n).Name());
    engine::Bounds b = c.GetBounds();
    out += fmt::format("  bounds center: {}  bounds size: {}\n", V3(b.center), V3(b.size));
    out += "  box offset: " + ColliderDump::GetOffsetIfBox(c) + "\n";
    // A collider without a body gets no body line at all. The interpolation text is fixed, not
    // read from the body.
    if (const engine::Body* body = c.AttachedBody())
        out += fmt::format("  body: {}  bodyType: {}  simulated: {}  interpolation: None\n",
                           body->GetNode().Name(), body->kinematic ? "Kinematic" : "Dynamic",
                           Bool(body->IsActiveAndEnabled()));
    out += "  usedByComposite: " + ColliderDump::GetUsedByComposite(c) + "\n";
    out += "---\n";
}

}  // namespace

void RegisterColliderDump(engine::TypeRegistry& types) {
    // The empty function binds no fields: the component has nothing to set.
    engine::RegisterComponent<ColliderDump>(types, "ColliderDump", [](auto&) {});
}

std::string ColliderDump::GetOffsetIfBox(const engine::Shape& c) {
    if (c.Kind() != engine::ShapeKind::Box) return "-";
    // The cast relies on the kind test above; on another shape it would be undefined behaviour.
    return V2(c.offset) + "   size:" + V2(static_cast<const engine::BoxShape&>(c).size);
}

std::string ColliderDump::GetUsedByComposite(const engine::Shape& c) {
    return c.Kind() == engine::ShapeKind::Box ? Bool(false) : "-";
}

std::string ColliderDump::Report(const engine::Scene* scene) {
    std::string out = "=== ColliderDump START ===\n";
    std::vector<engine::Shape*> shapes;
    // With neither a scene nor a running engine the list stays empty, and the report is just its
    // START and END lines.
    if (scene) {
        shapes = scene->FindAll<engine::Shape>(true);
    } else if (engine::Engine* e = engine::Engine::Current()) {
        shapes = e->FindAll<engine::Shape>(true);
    }
    // Tests the node only, so a disabled shape on an active node is not left out here and shows
    // enabled: False.
    for (engine::Shape* c : shapes)
        if (c->GetNode().ActiveInHierarchy()) AppendBlock(out, *c);
    out += "=== ColliderDump END ===\n";
    return out;
}

void ColliderDump::OnStart() {
    engine::Log::Info(Report(GetNode().GetScene()));
}

}  // namespace game
