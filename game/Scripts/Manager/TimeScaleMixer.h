#pragma once
// The global time scale, composed in one place from everything that wants to change it: the pause
// menu, the camera's hit-stop and the slow motions. Pausing always wins; while nothing pauses, the
// slowest running source sets the scale, and 1 when none runs. A source lasts as long as the handle
// its owner keeps (a routine's local, typically), so a routine that is stopped or destroyed with its
// object gives its share back at once and can never leave the game slowed or frozen.
#include <memory>
#include <string>
#include <vector>

#include "game/Scripts/Manager/Singleton.h"

namespace game {

class TimeScaleMixer : public Singleton<TimeScaleMixer> {
    struct Entry {
        int id;
        std::string name;
        float value;
    };
    struct Sources {
        bool paused = false;
        int nextId = 1;
        std::vector<Entry> entries;
        float Composed() const;
        void Apply() const;  // writes the composed scale to the running engine
    };

public:
    // Move-only handle of one running source; releasing or destroying it removes the source.
    class Source {
    public:
        Source() = default;
        Source(Source&& o) noexcept;
        Source& operator=(Source&& o) noexcept;
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;
        ~Source() { Release(); }

        void Set(float value);
        void Release();
        bool Active() const { return id_ != 0 && !sources_.expired(); }

    private:
        friend class TimeScaleMixer;
        Source(std::weak_ptr<Sources> sources, int id) : sources_(std::move(sources)), id_(id) {}
        std::weak_ptr<Sources> sources_;
        int id_ = 0;
    };

    // A new source holding `value` (clamped at 0) from now on.
    Source Add(const std::string& name, float value);

    void SetPaused(bool paused);
    bool Paused() const { return sources_->paused; }
    // What the global time scale is while the sources stand as they do.
    float Composed() const { return sources_->Composed(); }
    // Names and values of the running sources, in the order they began (traces).
    std::vector<std::pair<std::string, float>> Running() const;

private:
    std::shared_ptr<Sources> sources_ = std::make_shared<Sources>();
};

}  // namespace game
