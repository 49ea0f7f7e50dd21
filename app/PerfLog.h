#pragma once
// `--perf FILE`: where each frame's time went, one CSV row per frame (the columns are listed in the
// README). The engine times its systems and component phases; this splits the renderer's turn into
// drawing and presenting and writes the rows.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/OutputFile.h"

namespace engine {
class RenderSystem;
}

namespace app {

class PerfLog {
public:
    ~PerfLog();
    // Opens FILE, writes the header and times every following frame of `engine`; false with `error`
    // set when the file cannot be written. `render` may be null (nothing drawn).
    bool Start(const std::string& path, engine::Engine& engine, engine::RenderSystem* render,
               std::string& error);
    // Stops timing and puts the file in place; false with `error` when it was not written whole.
    bool Finish(std::string& error);

    // The header line's column names, in order.
    static std::vector<std::string> Columns();

private:
    void Row(const engine::FrameProfile& p);

    engine::OutputFile file_;
    engine::FrameProfile profile_;
    engine::Engine* engine_ = nullptr;
    engine::RenderSystem* render_ = nullptr;
    std::string line_;
};

}  // namespace app
