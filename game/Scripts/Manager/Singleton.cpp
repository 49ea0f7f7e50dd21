#include "game/Scripts/Manager/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>

namespace game::detail {

std::string ShortTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto angle = name.find('<');
    std::string head = angle == std::string::npos ? name : name.substr(0, angle);
    auto colons = head.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

namespace {
struct Retired {
    std::vector<std::shared_ptr<void>> instances;
};
}  // namespace

void Retire(std::shared_ptr<void> instance) {
    if (auto* e = engine::Engine::Current()) {
        e->State<Retired>().instances.push_back(std::move(instance));
        return;
    }
    // No engine is left to tear anything down in, so nothing can still point at it.
    instance.reset();
}

}  // namespace game::detail
