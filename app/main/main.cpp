/*
 * Turns the command line into an exit code: it prints the usage or the version, or opens a window
 * and runs the game in a frame loop until the loop returns. A standard exception thrown on the way
 * ends as a `quorvel:` message on stderr and a failure code.
 */
#include <cstdlib>

#include <fmt/format.h>

#include "app/application.hpp"
#include "engine/loop/frame_loop.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/app/version.hpp"

namespace quorvel {
namespace {

constexpr engine::Vector2Int kDesktopSize{1280, 800};
constexpr engine::Vector2Int kPhoneSize{390, 844};

void Play(const Options& options) {
    DeploymentSettings settings = SettingsFile::Load(options.Settings);
    if (!options.DataDirectory.empty()) {
        // Found now, a folder that cannot hold the saves is a message, not a crash the first time the game saves.
        try {
            engine::RequireWritableDirectory(options.DataDirectory);
        } catch (const std::exception& error) {
            throw UsageError(fmt::format("--data-dir {} cannot hold the game's data: {}",
                                         options.DataDirectory.string(), error.what()));
        }
    }
    const Bytes icon = engine::ReadWholeFile(engine::ResourceDirectory() / "Sprites" / "quorvel.svg");
    // An explicit `--size` wins over `--mobile`, which alone gives 390 by 844.
    const auto window = engine::Window::Open({.Title = "Quorvel",
                                              .Size = options.Size.value_or(options.Mobile ? kPhoneSize : kDesktopSize),
                                              .IconSvg = std::string(AsText(icon)),
                                              .DrawingThreads = options.DrawingThreads});
    engine::FrameLoop loop(*window);
    // Declared last so that it is destroyed first: its destructor still asks for the current frame
    // loop, and the loop was built on the window.
    const Application application(options, std::move(settings));
    loop.Run();
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    using namespace quorvel;
    try {
        // The program's own name is skipped. With both `--help` and `--version`, the usage wins
        // below.
        const Options options = Options::Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (options.Help) {
            fmt::print("{}", Options::kUsage);
        } else if (options.Version) {
            fmt::print("Quorvel {}\n", Version::Current);
        } else {
            Play(options);
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        fmt::print(stderr, "quorvel: {}\n", error.what());
        return EXIT_FAILURE;
    }
}
