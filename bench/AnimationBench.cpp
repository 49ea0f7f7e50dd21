/*
 * Times whole engine frames in which every skeleton is a chain of 20 nested nodes with an
 * AnimationPlayer holding two looping clips. The clips are built in memory as JSON and shared by
 * all the players, and they address bones by the same nested names that the node chain uses.
 * Engine and skeletons are set up before the timed loop, which holds only the cross-fade calls and
 * RunFrame.
 */
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "engine/animation/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Install.h"

namespace {

// A looping clip moving every bone of a chain of `bones`, with one activation track.
std::shared_ptr<engine::Clip> ChainClip(const std::string& name, int bones, float amplitude) {
    nlohmann::json tracks = nlohmann::json::array();
    std::string path = "B0";
    for (int b = 0; b < bones; ++b) {
        // The path grows by one segment a turn, so bone 2 is "B0/B1/B2", matching the nodes made
        // below.
        if (b > 0) path += fmt::format("/B{}", b);
        tracks.push_back({{"bone", path},
                          {"rotation", {{0, 0}, {0.25, amplitude, "easeInOut"}, {0.5, -amplitude}, {1, 0}}},
                          {"position", {{0, 0, 1}, {0.5, 0.5, 1}, {1, 0, 1}}}});
    }
    tracks.push_back({{"bone", "B0/B1"}, {"active", {{0, true}, {0.5, false}, {0.75, true}}}});
    std::string error;
    return engine::LoadClipFromJson({{"name", name}, {"length", 1}, {"loop", true}, {"tracks", tracks}},
                                    name + ".json", error);
}

// One frame posing `skeletons` fighters of 20 bones each; every other frame some of them cross-fade.
void BM_AnimationFrame(benchmark::State& state) {
    const int skeletons = static_cast<int>(state.range(0));
    constexpr int kBones = 20;
    engine::Engine e;
    engine::InstallSystems(e);
    auto idle = ChainClip("Idle", kBones, 10);
    auto swing = ChainClip("Swing", kBones, 60);
    std::vector<engine::AnimationPlayer*> players;
    for (int s = 0; s < skeletons; ++s) {
        engine::Node* root = e.CreateNode("Fighter");
        engine::Node* n = root;
        // Each new node becomes the parent of the next, giving one deep chain rather than 20
        // siblings.
        for (int b = 0; b < kBones; ++b) n = n->CreateChild(fmt::format("B{}", b));
        auto* p = root->AddComponent<engine::AnimationPlayer>();
        p->AddClip(idle);
        p->AddClip(swing);
        players.push_back(p);
    }
    int frame = 0;
    for (auto _ : state) {
        // Every 30th frame, each third player switches clip: frame 30 fades to Swing, frame 60
        // back to Idle. A 0.2 s fade lasts 24 frames at this step, so it ends before the next one
        // begins.
        if (++frame % 30 == 0)
            for (size_t i = 0; i < players.size(); i += 3)
                players[i]->CrossFade(frame % 60 ? "Swing" : "Idle", 0.2f);
        e.RunFrame(1.0f / 120.0f);
    }
    state.SetItemsProcessed(state.iterations() * skeletons * kBones);
}
BENCHMARK(BM_AnimationFrame)->Arg(20);

}  // namespace
