// Loading input scripts and recordings: the rate (events per second) must hold from a short script to
// a recording of hours of play, since a replay loads the whole file before its first frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/automation/InputScript.h"

namespace {

// A recording as a long run writes it: frame-stamped presses and releases of every device, a stick
// now and then, touches and pointer moves, with the header a replay needs.
std::string Recording(int events) {
    std::string text = R"({"dt": 0.008333333, "seed": 7, "events": [)";
    for (int i = 0; i < events; ++i) {
        const std::string frame = R"({"frame": )" + std::to_string(i * 3) + ", ";
        if (i) text += ",\n";
        switch (i % 6) {
            case 0:
                text += frame + R"("key": "j", "down": true})";
                break;
            case 1:
                text += frame + R"("key": "j", "down": false})";
                break;
            case 2:
                text += frame + R"("pad": "buttonWest", "down": )" + (i % 12 == 2 ? "true}" : "false}");
                break;
            case 3:
                text += frame + R"("stick": "leftStick", "x": 0.70710677, "y": -0.25})";
                break;
            case 4:
                text += frame + R"("touch": 1, "phase": "began", "x": 1650.5, "y": 880})";
                break;
            default:
                text += frame + R"("mouse": "move", "x": 412, "y": 300.25})";
                break;
        }
    }
    return text + "]}\n";
}

void BM_LoadInputScript(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    const std::string text = Recording(events);
    const engine::ScriptVocabulary vocabulary = engine::DeviceVocabulary();
    for (auto _ : state) {
        std::string error;
        auto script = engine::ParseInputScript(text, "bench.json", vocabulary, 1.0f / 120.0f, error);
        if (!script || script->events.size() != static_cast<size_t>(events)) {
            state.SkipWithError(("the script did not load: " + error).c_str());
            break;
        }
        benchmark::DoNotOptimize(script->events.data());
    }
    state.counters["eventsPerSecond"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadInputScript)->Arg(10000)->Arg(500000)->Unit(benchmark::kMillisecond);

}  // namespace
