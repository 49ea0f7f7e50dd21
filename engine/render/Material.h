#pragma once
// Shaders are found by name; a material is a shader with named float properties. Drawables share a
// material by name and may override its properties for themselves (see Drawable::SetFloat).
//
// Properties the sprite shaders honour:
//   "_BlurAmount", "_Blur"  motion blur: faded copies of the drawable trailing behind it along its
//                           motion on screen (behind its facing while it stands still), reaching
//                           amount × viewport width
//   "_ScaleBoost"           the faded copies are drawn (1 + boost) times larger
#include <map>
#include <memory>
#include <string>

namespace engine {

struct Shader {
    std::string name;
    bool lit = true;  // multiplied by the light map

    // Built in: "Sprites/Lit" and "Sprites/Unlit". Null for an unknown name.
    static std::shared_ptr<const Shader> Find(const std::string& name);
};

class Material {
public:
    explicit Material(std::shared_ptr<const Shader> shader, std::string name = {});
    const std::string& Name() const { return name_; }
    const Shader& GetShader() const { return *shader_; }
    bool Lit() const { return shader_->lit; }

    void SetFloat(const std::string& property, float value) { floats_[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const;
    bool HasFloat(const std::string& property) const { return floats_.count(property) != 0; }

private:
    std::shared_ptr<const Shader> shader_;
    std::string name_;
    std::map<std::string, float> floats_;
};

// The shared, named materials of the project.
class Materials {
public:
    // Built in: "Sprites/Default" (lit) and "Sprites/Unlit". Null for an unknown name.
    static std::shared_ptr<Material> Find(const std::string& name);
    // Adds (or replaces) a named material; returns it.
    static std::shared_ptr<Material> Register(const std::string& name, const std::string& shaderName);
    static void ResetAll();  // back to the built-in set with default properties
};

}  // namespace engine
