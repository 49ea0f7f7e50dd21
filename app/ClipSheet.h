#pragma once
// `shaqi --clip-sheet TEMPLATE --out FILE.png`: every clip of an animated template on one picture,
// one row per clip, so that clips can be reviewed by eye. Each row shows frames at even times
// across the clip, the clip's name and length, and a bar under the frames for every stretch in
// which an activation track has its bone switched on.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Canvas.h"

namespace app {

struct ClipSheetOptions {
    std::string templatePath;  // resource path of the template
    std::string out;           // PNG file
    std::string assets;        // resource root
    int width = 1280;
    int height = 0;  // 0: as tall as the rows need; otherwise the rows shrink to fit
    int framesPerRow = 8;
    std::string font;  // empty: Fonts/wqy-microhei.ttc below the root, else beside the binary
};

// Where things went on the sheet, in pixels.
struct ClipSheetRow {
    std::string clip;
    float length = 0;
    std::vector<float> times;          // seconds into the clip of each frame
    std::vector<engine::Rect> frames;  // one per time
    struct Bar {
        std::string bone;
        engine::Rect rect;
    };
    std::vector<Bar> bars;  // activation windows, in track order
};

struct ClipSheetResult {
    int exitCode = 0;  // 0 written, 1 failed, 2 the arguments name nothing usable
    std::string error;
    int width = 0, height = 0;
    std::vector<ClipSheetRow> rows;
};

// Installs the game's resources into `engine`, makes a live copy of the template and draws the
// sheet with the software renderer; no window is needed.
ClipSheetResult WriteClipSheet(engine::Engine& engine, const ClipSheetOptions& options);

}  // namespace app
