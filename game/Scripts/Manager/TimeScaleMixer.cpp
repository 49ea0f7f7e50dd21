/*
 * Keeps the list of running time-scale sources and writes the composed scale to the engine after
 * each change. Add hands out a handle made of an id and a weak pointer to the shared list, and Set
 * and Release find their entry through these two. Ids start at 1, so 0 marks a handle without a
 * source.
 */
#include "game/Scripts/Manager/TimeScaleMixer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"

namespace game {

float TimeScaleMixer::Sources::Composed() const {
    if (paused) return 0;
    float scale = 1;
    // Starting from 1 means a source can slow the game but not speed it up: 0.25 and 0.5 give
    // 0.25, while 2 alone gives 1.
    for (const Entry& e : entries) scale = std::min(scale, e.value);
    return scale;
}

void TimeScaleMixer::Sources::Apply() const {
    // A handle may outlive its engine (a routine torn down after it); then there is nothing to set.
    if (auto* e = engine::Engine::Current()) e->SetTimeScale(Composed());
}

TimeScaleMixer::Source::Source(Source&& o) noexcept
    : sources_(std::move(o.sources_)), id_(std::exchange(o.id_, 0)) {}

TimeScaleMixer::Source& TimeScaleMixer::Source::operator=(Source&& o) noexcept {
    if (this != &o) {
        // The source held so far is given up first; otherwise its entry would stay in the list
        // with no handle left to remove it.
        Release();
        sources_ = std::move(o.sources_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void TimeScaleMixer::Source::Set(float value) {
    auto s = sources_.lock();
    if (!s || id_ == 0) return;
    for (Entry& e : s->entries)
        if (e.id == id_) e.value = std::max(value, 0.0f);
    s->Apply();
}

void TimeScaleMixer::Source::Release() {
    if (id_ == 0) return;
    // The id is cleared first, so a second Release, or the destructor after one, does nothing.
    int id = std::exchange(id_, 0);
    auto s = sources_.lock();
    sources_.reset();
    if (!s) return;
    std::erase_if(s->entries, [id](const Entry& e) { return e.id == id; });
    s->Apply();
}

TimeScaleMixer::Source TimeScaleMixer::Add(const std::string& name, float value) {
    int id = sources_->nextId++;
    sources_->entries.push_back({id, name, std::max(value, 0.0f)});
    sources_->Apply();
    return Source(sources_, id);
}

void TimeScaleMixer::SetPaused(bool paused) {
    sources_->paused = paused;
    sources_->Apply();
}

std::vector<std::pair<std::string, float>> TimeScaleMixer::Running() const {
    std::vector<std::pair<std::string, float>> out;
    for (const Entry& e : sources_->entries) out.emplace_back(e.name, e.value);
    return out;
}

}  // namespace game
