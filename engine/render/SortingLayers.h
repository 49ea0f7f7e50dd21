#pragma once
// Named, ordered sorting layers: drawables in a later layer draw over those in an earlier one.
#include <string>
#include <vector>

namespace engine {

class SortingLayers {
public:
    // Back to front: "BackGround", "Default", "Character", "Effect", "ForeGround", "UI".
    static const std::vector<std::string>& Names();
    static void Set(std::vector<std::string> names);  // replaces the table (tests, project settings)
    static void Reset();                              // the default table
    // Position of the layer in the drawing order; -1 when there is no layer of that name.
    static int IndexOf(const std::string& name);
};

}  // namespace engine
