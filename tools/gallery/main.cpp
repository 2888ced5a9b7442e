/*
 * Renders, checks, lists or shows the registered samples from the command line. The arguments
 * become an Options, Select picks the samples by name prefix and share, and Run hands them to the
 * chosen mode. Rendering and checking take the same path, which opens each sample on a desktop and
 * on a phone screen with a new driver and collects its problems as texts; a single problem makes
 * the exit status 1. Window mode takes just the first sample and leaves the user to work with it.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/platform/window.hpp"
#include "shared/foundation/core/assert.hpp"
#include "tests/support/app/shown_faults.hpp"
#include "tests/support/driver/inspection.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

constexpr std::string_view kUsage = R"(Usage: quorvel-gallery MODE [NAME...]
  --list         names the samples
  --out DIR      renders them to DIR as PNG, for a desktop and for a phone; add --2x for a dense display
  --check        only opens them; add --share K/N to open only every Nth from the Kth, counting from 0, so that
                 several checks can run side by side
  --window       opens the first in a real window; add --report to print where its text fields are once it
                 shows, and their texts, its scroll positions and its size once it is closed
A NAME selects the samples that start with it. Faults in a layout, and an error dialog or a placeholder text on a
sample that does not picture one, are printed, and make the exit status 1.
)";

struct Options {
    // Empty until a mode is given, which ParseOptions refuses at the end. When several are given,
    // the last one counts.
    std::string Mode;
    std::filesystem::path Directory;
    int Scale = 1;
    bool Report = false;
    // The defaults, share 0 of 1, select every sample, since any index modulo 1 is 0.
    int Share = 0;
    int Shares = 1;
    std::vector<std::string> Names;
};

using Entry = std::pair<std::string, SampleEntry>;

/// Reads "K/N", the Kth of N shares counting from 0.
bool ParseShare(std::string_view text, Options& options) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    const auto read = [](std::string_view digits, int& into) {
        // Parsing has to end at the last character, so "1x" is refused although it starts with a
        // number. An empty half, as in "/4", is an error of from_chars itself.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), into);
        return error == std::errc() && end == digits.data() + digits.size();
    };
    // "1/4" passes and "4/4" does not, as shares count from 0. Select divides by Shares, so a zero
    // must be stopped here. A refused text may leave the options half written; the caller drops
    // them then.
    return read(text.substr(0, slash), options.Share) && read(text.substr(slash + 1), options.Shares) &&
           options.Shares >= 1 && options.Share >= 0 && options.Share < options.Shares;
}

std::optional<Options> ParseOptions(std::span<char*> arguments) {
    Options options;
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string argument = *next++;
        if (argument == "--2x") {
            options.Scale = 2;
        } else if (argument == "--report") {
            options.Report = true;
        } else if (argument == "--share" && next != arguments.end()) {
            if (!ParseShare(*next++, options)) {
                return std::nullopt;
            }
        } else if (argument == "--out" && next != arguments.end()) {
            options.Mode = argument;
            options.Directory = *next++;
        } else if (argument == "--list" || argument == "--check" || argument == "--window") {
            options.Mode = argument;
        } else if (argument.starts_with('-')) {
            // Also reached by --out or --share as the last argument, because their branches
            // require a value to follow.
            return std::nullopt;
        } else {
            options.Names.push_back(argument);
        }
    }
    return options.Mode.empty() ? std::nullopt : std::optional(options);
}

std::vector<Entry> Select(const Options& options) {
    std::vector<Entry> selected;
    int index = 0;
    // The map is sorted by name, so separate processes given the same names number the samples
    // alike and their shares neither overlap nor leave a gap.
    for (const auto& [name, setUp] : Samples()) {
        Assert::Fatal(Samples().count(name) == 1, "Two samples are named {}", name);
        const bool named = options.Names.empty() ||
                           std::ranges::any_of(options.Names, [&](const auto& each) { return name.starts_with(each); });
        // The index advances only for samples that match a name, since && skips the right side
        // otherwise. With share 1/3 and seven matches, those at 1 and 4 are taken.
        if (named && index++ % options.Shares == options.Share) {
            selected.emplace_back(name, setUp);
        }
    }
    // Window mode relies on this when it takes the first sample without looking.
    Assert::Fatal(!selected.empty(), "No sample has such a name; try --list");
    return selected;
}

/// Returns what is wrong with the sample on this screen.
std::vector<std::string> Open(const Entry& sample, engine::ScreenInfo screen, const Options& options) {
    // Named before the size is scaled, so a --2x picture has the same file name as the plain one.
    // The slash in a sample name becomes a dash, which keeps all pictures directly in one
    // directory.
    std::string file = fmt::format("{}-{}x{}.png", sample.first, screen.Size.x, screen.Size.y);
    std::ranges::replace(file, '/', '-');
    // A denser display of the same screen: the size and the density count physical pixels, so the screen stays as
    // many centimetres wide and the game sees the same phone or desktop at every scale, as a window reports it.
    screen.Size *= options.Scale;
    screen.Scale = static_cast<float>(options.Scale);
    screen.Dpi *= static_cast<float>(options.Scale);
    try {
        test::Driver ui(screen);
        sample.second.Open(ui);
        // Set-ups may return while the screen is still changing; some end right after opening it.
        ui.Settle();
        if (options.Mode == "--out") {
            std::filesystem::create_directories(options.Directory);
            ui.SaveScreenshot(options.Directory / file);
            fmt::print("{}\n", (options.Directory / file).string());
        }
        std::vector<std::string> problems = ui.LayoutProblems();
        // A sample that pictures an error would fail this search by design, so it is only checked
        // for its layout.
        if (sample.second.Shows == Pictures::Content) {
            std::ranges::move(test::FindErrorsAndPlaceholders(), std::back_inserter(problems));
        }
        return problems;
    } catch (const std::exception& error) {
        // A set-up that throws counts as one problem of its sample, and the run goes on with the
        // next.
        return {error.what()};
    }
}

bool OpenAll(const std::vector<Entry>& samples, const Options& options) {
    bool sound = true;
    for (const Entry& sample : samples) {
        for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
            for (const std::string& problem : Open(sample, screen, options)) {
                // Open scales its own copy of the screen, so this prints the unscaled size, the
                // one in the file name.
                fmt::print(stderr, "{} at {}x{}: {}\n", sample.first, screen.Size.x, screen.Size.y, problem);
                sound = false;
            }
        }
    }
    return sound;
}

/// The fields in the window's pixels, from its top left, so that a tool outside can click them.
void ReportFields(const test::Driver& ui, engine::Vector2Int size) {
    int number = 0;
    for (engine::Object* object : test::ActiveUiObjects()) {
        if (object->Get<engine::InputField>()) {
            const engine::Vector2 centre = ui.CenterOf(*object);
            // Turns a height measured from the bottom into one from the top: in a window 720 high,
            // a centre at 700 is printed as 20.
            fmt::print("field {} at {} {}\n", number++, std::lround(centre.x), std::lround(size.y - centre.y));
        }
    }
    // Output to a pipe is buffered, and the window stays open after this. Without the flush the
    // reader might not get the positions while it can still click.
    std::fflush(stdout);
}

void ReportState(engine::Vector2Int size) {
    for (engine::Object* object : test::ActiveUiObjects()) {
        if (const auto* field = object->Get<engine::InputField>()) {
            fmt::print("text {}\n", field->Text());
        }
        if (const auto* scroll = object->Get<engine::ScrollView>()) {
            fmt::print("scroll {:.3f} {:.3f}\n", scroll->NormalizedPosition().x, scroll->NormalizedPosition().y);
        }
    }
    fmt::print("size {} {}\n", size.x, size.y);
}

void OpenInWindow(const Entry& sample, bool report) {
    // Declared before the driver that uses it, and so destroyed after it.
    const auto window = engine::Window::Open({.Title = "Quorvel gallery"});
    test::Driver ui(*window);
    sample.second.Open(ui);
    if (report) {
        // The positions are only worth printing once the layout has come to rest.
        ui.Settle();
        ReportFields(ui, window->Screen().Size);
    }
    ui.HandOver();
    if (report) {
        // Runs after the window was closed but while the driver still exists, as it walks the live
        // objects. The size is read again because it may have changed since the first report.
        ReportState(window->Screen().Size);
    }
}

bool Run(const Options& options) {
    const auto samples = Select(options);
    if (options.Mode == "--list") {
        for (const Entry& sample : samples) {
            fmt::print("{}\n", sample.first);
        }
        return true;
    }
    if (options.Mode == "--window") {
        OpenInWindow(samples.front(), options.Report);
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
        // Tells a wrong command line apart from a sample with faults, which gives 1.
        return 2;
    }
    try {
        return Run(*options) ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return EXIT_FAILURE;
    }
}
