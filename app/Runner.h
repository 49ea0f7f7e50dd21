#pragma once
#include "app/AppOptions.h"

namespace app {

// Runs the game with these options; returns the process exit code.
int Run(const AppOptions& options);

// The default resource root: `assets/` beside the running binary.
std::string DefaultAssetsDir();

}  // namespace app
