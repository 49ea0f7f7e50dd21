// Every field of a shape or a body may be within bounds while the tree multiplies them past what
// Box2D takes: a scale of 999999 on a template's root and again on its child makes a fighter a
// trillion units tall. The check composes each node's place as a load does.
#include "engine/physics/PhysicsChecks.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"
#include "engine/resources/Resources.h"

namespace engine {

void RegisterPhysicsChecks(Resources& resources) {
    resources.AddBuildCheck([](const Resources::Built& built, std::vector<std::string>& problems) {
        // One mistake up the tree puts every shape below it out of reach: the first one is named.
        std::string first;
        size_t more = 0;
        auto report = [&](std::string problem) {
            if (first.empty())
                first = std::move(problem);
            else
                ++more;
        };
        auto check = [&](Node& node) {
            for (auto& c : node.Components()) {
                auto* shape = dynamic_cast<Shape*>(c.get());
                if (!shape) continue;
                ShapePiece pieces[Shape::kMaxPieces];
                if (PiecesWithinReach(pieces, shape->WorldPieces(pieces))) continue;
                Bounds b = shape->GetBounds();
                report(
                    fmt::format("{}: component '{}': it reaches past {} units in the world: {:g} x {:g} "
                                "about ({:g}, {:g}) (scales and positions multiply down the tree)",
                                built.Where(node), ShapeTypeName(shape->Kind()), kMaxShapeReach, b.size.x,
                                b.size.y, b.center.x, b.center.y));
            }
            if (!node.Find<Body>()) return;
            Vec3 p = node.WorldPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kMaxShapeReach ||
                std::fabs(p.y) > kMaxShapeReach)
                report(
                    fmt::format("{}: component 'Body': it lies past {} units in the world, at ({:g}, {:g}) "
                                "(scales and positions multiply down the tree)",
                                built.Where(node), kMaxShapeReach, p.x, p.y));
        };
        for (Node* root : built.roots) root->Visit(check);
        if (first.empty()) return;
        if (more > 0) first += fmt::format("; {} more shape(s) or bodies of the file reach as far", more);
        problems.push_back(std::move(first));
    });
}

}  // namespace engine
