/*
 * Holds the fixed set of shaders and the table of named materials. Lookups hand out shared
 * pointers, so setting a property on a found material reaches every user of that same object.
 */
#include "engine/render/Material.h"

#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

const std::vector<std::shared_ptr<const Shader>>& Shaders() {
    static const std::vector<std::shared_ptr<const Shader>> all = {
        std::make_shared<const Shader>(Shader{"Sprites/Lit", true}),
        std::make_shared<const Shader>(Shader{"Sprites/Unlit", false}),
    };
    return all;
}

// Makes new material objects on each call; that is how a reset loses properties changed earlier.
std::map<std::string, std::shared_ptr<Material>> BuiltIns() {
    return {{"Sprites/Default", std::make_shared<Material>(Shader::Find("Sprites/Lit"), "Sprites/Default")},
            {"Sprites/Unlit", std::make_shared<Material>(Shader::Find("Sprites/Unlit"), "Sprites/Unlit")}};
}

struct MaterialTable {
    std::map<std::string, std::shared_ptr<Material>> materials = BuiltIns();
};

std::map<std::string, std::shared_ptr<Material>>& Table() {
    return EngineStateOrStandIn<MaterialTable>().materials;
}

}  // namespace

std::shared_ptr<const Shader> Shader::Find(const std::string& name) {
    for (auto& s : Shaders())
        if (s->name == name) return s;
    return nullptr;
}

// A null shader becomes "Sprites/Lit", so shader_ can be dereferenced without a check in GetShader
// and Lit.
Material::Material(std::shared_ptr<const Shader> shader, std::string name)
    : shader_(shader ? std::move(shader) : Shader::Find("Sprites/Lit")), name_(std::move(name)) {}

float Material::GetFloat(const std::string& property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

std::shared_ptr<Material> Materials::Find(const std::string& name) {
    auto& t = Table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

// An unknown shader name is logged and the material is still made, so the caller gets a usable
// pointer.
std::shared_ptr<Material> Materials::Register(const std::string& name, const std::string& shaderName) {
    auto shader = Shader::Find(shaderName);
    if (!shader) {
        Log::Error("Materials: there is no shader named '{}'; '{}' uses \"Sprites/Lit\"", shaderName, name);
        shader = Shader::Find("Sprites/Lit");
    }
    auto m = std::make_shared<Material>(shader, name);
    // Replacing an entry leaves the old material alive for those who hold it; only later lookups
    // by name get the new one.
    Table()[name] = m;
    return m;
}

void Materials::ResetAll() {
    Table() = BuiltIns();
}

}  // namespace engine
