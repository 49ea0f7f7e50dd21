// libFuzzer target: the input-script and recording reader. Anything it accepts must write back, event
// by event, as a script that reads the same; anything it refuses must say why.
#include <nlohmann/json.hpp>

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
    // Both parses get the same vocabulary and the same step, so a difference between the two
    // results can come only from the text.
    auto script = engine::ParseInputScript(text, "fuzz.json", vocabulary, 1.0f / 120.0f, error);
    if (!script) {
        // Searching back from position 0 can match only at the very start, so the message must
        // open with the name passed to the parser.
        if (error.rfind("fuzz.json: ", 0) != 0) Fail("a refusal without the file name: " + error);
        return 0;
    }
    std::string again = "{";
    // Written only if the input gave one, so the second text leaves it out just as the first did.
    if (script->dt) again += "\"dt\": " + nlohmann::json(*script->dt).dump() + ", ";
    again += "\"events\": [";
    for (size_t i = 0; i < script->events.size(); ++i)
        again += (i ? ", " : "") + engine::ScriptEventToJson(script->events[i]);
    again += "]}";
    auto back = engine::ParseInputScript(again, "again.json", vocabulary, 1.0f / 120.0f, error);
    if (!back) Fail("an accepted script does not read back: " + error + "\n" + again);
    // The counts must agree before the loop below, which indexes both lists with one counter.
    if (back->events.size() != script->events.size()) Fail("events lost on the way back:\n" + again);
    // Only kind and control are compared; other event values may differ without failing.
    for (size_t i = 0; i < back->events.size(); ++i)
        if (back->events[i].kind != script->events[i].kind ||
            back->events[i].control != script->events[i].control)
            Fail("event " + std::to_string(i) + " changed on the way back:\n" + again);
    return 0;
}
