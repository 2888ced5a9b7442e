/*
 * Reads the command line into `Options` in one pass from left to right, and refuses what it cannot
 * read with a `UsageError`. Sizes and thread counts are checked against their ranges here, while
 * folders, files, the server and the link are kept as written.
 */
#include "app/options.hpp"

#include <fmt/format.h>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {
namespace {

constexpr int kSmallestSide = 320;
constexpr int kLargestSide = 16384;
constexpr int kMostDrawingThreads = 64;

// Needs exactly two sides, so `1280x800` gives {1280, 800}, while `1280` or `100x800` throws.
engine::Vector2Int ParseSize(const std::string& text) {
    const std::vector<std::string> sides = Split(text, "x");
    const auto side = [&](std::size_t index) {
        // A wrong number of sides becomes 0, as does a side that is no number, and 0 falls below
        // the smallest side, so the one check below refuses all these forms.
        const int length = sides.size() == 2 ? SharedUtility::ParseIntOr(sides[index], 0) : 0;
        if (length < kSmallestSide || length > kLargestSide) {
            throw UsageError(fmt::format("--size takes a width and a height from {} to {}, such as 1280x800",
                                         kSmallestSide, kLargestSide));
        }
        return length;
    };
    return {side(0), side(1)};
}

}  // namespace

const std::string_view Options::kUsage = R"(Usage: quorvel [OPTION...] [LINK]
Starts the game. A LINK such as quorvel://level?id=50 opens what it names.

  --size WxH       the size of the window
  --mobile         behave as on a phone
  --idle           run as the Idle mode's own application
  --data-dir DIR   keep saved games and preferences in DIR
  --config FILE    read the settings from FILE
  --server URL     play online on this server
  --verbose        print the log
  --drawing-threads N
                   draw on N threads where there is no graphics card
                   (by default one for each 720 by 720 pixels of the window)
  --version        print the version
  --help           print this
)";

Options Options::Parse(std::span<const std::string> arguments) {
    Options options;
    // No increment here, since `value` moves the same iterator past an option's value.
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string& argument = *next++;
        // Takes the next argument whatever it looks like: `--config --mobile` reads the settings
        // from a file named `--mobile` and leaves `Mobile` false.
        const auto value = [&] {
            if (next == arguments.end()) {
                throw UsageError(argument + " needs a value");
            }
            return *next++;
        };
        if (argument == "--help") {
            options.Help = true;
        } else if (argument == "--version") {
            options.Version = true;
        } else if (argument == "--mobile") {
            options.Mobile = true;
        } else if (argument == "--idle") {
            options.Idle = true;
        } else if (argument == "--verbose") {
            options.Verbose = true;
        } else if (argument == "--size") {
            options.Size = ParseSize(value());
        } else if (argument == "--data-dir") {
            options.DataDirectory = value();
        } else if (argument == "--config") {
            options.Settings.File = value();
        } else if (argument == "--server") {
            options.Settings.Server = value();
        } else if (argument == "--drawing-threads") {
            // Text that is no number becomes 0 and is refused, so the default 0, which lets the
            // window choose, comes only from leaving the option out.
            options.DrawingThreads = SharedUtility::ParseIntOr(value(), 0);
            if (options.DrawingThreads < 1 || options.DrawingThreads > kMostDrawingThreads) {
                throw UsageError(fmt::format("--drawing-threads takes a number from 1 to {}", kMostDrawingThreads));
            }
        } else if (argument.starts_with('-') || options.DeepLink) {
            // A second link lands here too, unlike a repeated option with a value, where the later
            // one wins.
            throw UsageError(fmt::format("unexpected argument {}; try --help", argument));
        } else {
            options.DeepLink = argument;
        }
    }
    return options;
}

}  // namespace quorvel
