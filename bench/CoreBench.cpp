/*
 * Times RunFrame over nodes that each carry a component with a frame and a physics-step callback,
 * while every fourth node also runs an endless routine.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Install.h"

namespace {

class Spinner : public engine::Component {
public:
    void OnFrame() override { GetNode().SetLocalRotation(GetNode().LocalRotation() + 1.0f); }
    void OnPhysicsStep() override { ++steps; }
    int steps = 0;
};

// The routine keeps the reference across suspensions, so the counter must outlive its last
// resumption.
engine::Routine Ticker(int& n) {
    for (;;) {
        ++n;
        co_await engine::NextFrame{};
    }
}

// One frame of the core loop with many components and routines, nothing drawn.
void BM_CoreFrame(benchmark::State& state) {
    engine::Engine e;
    engine::InstallSystems(e);
    int ticks = 0;
    for (int i = 0; i < state.range(0); ++i) {
        auto* n = e.CreateNode("n");
        auto* s = n->AddComponent<Spinner>();
        // With 100 nodes this starts 25 routines, all adding to one counter.
        if (i % 4 == 0) s->StartRoutine(Ticker(ticks));
    }
    for (auto _ : state) e.RunFrame(1.0f / 120.0f);
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_CoreFrame)->Arg(100)->Arg(1000);

}  // namespace
