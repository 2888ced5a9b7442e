#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/platform/window.hpp"

// Text, services and windows share one connection to the platform, made by whichever is used first, and a window can
// open only on one made on the display. Most benchmarks lay out text without a window, and a few then open one, so
// under a display the connection is made there before any benchmark runs, as the game makes it before its first text.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
        quorvel::engine::Window::UseDisplay();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
