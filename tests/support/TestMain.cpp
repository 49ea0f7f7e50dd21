/*
 * Runs the linked tests with engine logs captured and the console quieted.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    engine::Log::SetConsoleQuiet(true);
    engine::Log::SetCapture(true);
    return RUN_ALL_TESTS();
}
