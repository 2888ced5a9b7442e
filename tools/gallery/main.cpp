#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

constexpr std::string_view kUsage = R"(Usage: quorvel-gallery MODE [NAME...]
  --list         names the samples
  --out DIR      renders them to DIR as PNG, for a desktop and for a phone; add --2x for a dense display
  --check        only opens them
  --window       opens the first in a real window
A NAME selects the samples that start with it. Faults in a layout are printed, and make the exit status 1.
)";

struct Options {
    std::string Mode;
    std::filesystem::path Directory;
    int Scale = 1;
    std::vector<std::string> Names;
};

using Entry = std::pair<std::string, SetUp>;

std::optional<Options> ParseOptions(std::span<char*> arguments) {
    Options options;
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string argument = *next++;
        if (argument == "--2x") {
            options.Scale = 2;
        } else if (argument == "--out" && next != arguments.end()) {
            options.Mode = argument;
            options.Directory = *next++;
        } else if (argument == "--list" || argument == "--check" || argument == "--window") {
            options.Mode = argument;
        } else if (argument.starts_with('-')) {
            return std::nullopt;
        } else {
            options.Names.push_back(argument);
        }
    }
    return options.Mode.empty() ? std::nullopt : std::optional(options);
}

std::vector<Entry> Select(const std::vector<std::string>& prefixes) {
    std::vector<Entry> selected;
    for (const auto& [name, setUp] : Samples()) {
        Assert::Fatal(Samples().count(name) == 1, "Two samples are named {}", name);
        if (prefixes.empty() ||
            std::ranges::any_of(prefixes, [&](const auto& each) { return name.starts_with(each); })) {
            selected.emplace_back(name, setUp);
        }
    }
    Assert::Fatal(!selected.empty(), "No sample has such a name; try --list");
    return selected;
}

/// Returns what is wrong with the sample on this screen.
std::vector<std::string> Open(const Entry& sample, engine::ScreenInfo screen, const Options& options) {
    std::string file = fmt::format("{}-{}x{}.png", sample.first, screen.Size.x, screen.Size.y);
    std::ranges::replace(file, '/', '-');
    screen.Size *= options.Scale;
    screen.Scale = static_cast<float>(options.Scale);
    try {
        test::Driver ui(screen);
        sample.second(ui);
        ui.Settle();
        if (options.Mode == "--out") {
            std::filesystem::create_directories(options.Directory);
            ui.SaveScreenshot(options.Directory / file);
            fmt::print("{}\n", (options.Directory / file).string());
        }
        return ui.LayoutProblems();
    } catch (const std::exception& error) {
        return {error.what()};
    }
}

bool OpenAll(const std::vector<Entry>& samples, const Options& options) {
    bool sound = true;
    for (const Entry& sample : samples) {
        for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
            for (const std::string& problem : Open(sample, screen, options)) {
                fmt::print(stderr, "{} at {}x{}: {}\n", sample.first, screen.Size.x, screen.Size.y, problem);
                sound = false;
            }
        }
    }
    return sound;
}

void OpenInWindow(const Entry& sample) {
    const auto window = engine::Window::Open({.Title = "Quorvel gallery"});
    test::Driver ui(*window);
    sample.second(ui);
    ui.HandOver();
}

bool Run(const Options& options) {
    const auto samples = Select(options.Names);
    if (options.Mode == "--list") {
        for (const Entry& sample : samples) {
            fmt::print("{}\n", sample.first);
        }
        return true;
    }
    if (options.Mode == "--window") {
        OpenInWindow(samples.front());
        return true;
    }
    return OpenAll(samples, options);
}

}  // namespace
}  // namespace quorvel::gallery

int main(int argc, char** argv) {
    using namespace quorvel::gallery;
    const auto options = ParseOptions(std::span(argv, static_cast<std::size_t>(argc)).subspan(1));
    if (!options) {
        fmt::print(stderr, "{}", kUsage);
        return 2;
    }
    try {
        return Run(*options) ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return EXIT_FAILURE;
    }
}
