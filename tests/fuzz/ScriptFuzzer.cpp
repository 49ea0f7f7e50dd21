// libFuzzer target: the input-script and recording reader. Anything it accepts must write back, header
// and events, as a recording that reads the same; anything it refuses must say why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/automation/InputScript.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const engine::ScriptVocabulary vocabulary = engine::DeviceVocabulary();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = engine::ParseInputScript(text, "fuzz.json", vocabulary, 1.0f / 120.0f, error);
    if (!script) {
        if (error.rfind("fuzz.json: ", 0) != 0) Fail("a refusal without the file name: " + error);
        return 0;
    }
    // Written back as a recording is written, it reads as the same header and events.
    const std::string again = engine::InputScriptToJson(*script);
    auto back = engine::ParseInputScript(again, "again.json", vocabulary, 1.0f / 120.0f, error);
    if (!back) Fail("an accepted script does not read back: " + error + "\n" + again);
    if (back->seed != script->seed || back->dt != script->dt || back->frames != script->frames ||
        back->frameTimes != script->frameTimes || back->options != script->options)
        Fail("the header changed on the way back:\n" + again);
    if (back->events.size() != script->events.size()) Fail("events lost on the way back:\n" + again);
    for (size_t i = 0; i < back->events.size(); ++i) {
        const engine::ScriptEvent &a = script->events[i], &b = back->events[i];
        if (b.kind != a.kind || b.control != a.control || b.t != a.t || b.frame != a.frame ||
            b.down != a.down || b.x != a.x || b.y != a.y || b.finger != a.finger || b.phase != a.phase)
            Fail("event " + std::to_string(i) + " changed on the way back:\n" + again);
    }
    return 0;
}
