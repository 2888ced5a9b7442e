#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_opponent_xml.hpp"
#include "tools/idlelevels/core/generator.hpp"
#include "tools/idlelevels/core/map_json.hpp"
#include "tools/idlelevels/core/playing.hpp"
#include "tools/idlelevels/core/recipes.hpp"
#include "tools/idlelevels/core/shipped.hpp"

// Makes the Idle mode's built-in levels from the recipes in assets/idle and the maps in assets/maps.
//
//     quorvel-idle-levels generate [--root DIR]             writes the level files that ship beside the game into the
//                                                           tree; the build makes the documents compiled into it
//     quorvel-idle-levels calibrate [--root DIR] [KEY...]   sets the scales in levels.json (keys: l2, l10005, c3, b1)
//     quorvel-idle-levels xml FOLDER [--root DIR]           writes each document as text, for the level builder
//
// Run it from the root of the tree, or name the root.

namespace {

using namespace quorvel;
using namespace quorvel::idlelevels;

struct Options {
    std::string Command;
    std::filesystem::path Root = std::filesystem::current_path();
    std::vector<std::string> Keys;
};

Options Parse(const std::vector<std::string>& args) {
    if (args.empty()) {
        throw std::invalid_argument("usage: quorvel-idle-levels generate|calibrate|xml [--root DIR] [KEY...]");
    }
    Options options{.Command = args.front()};
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--root" && i + 1 < args.size()) {
            options.Root = args[++i];
        } else {
            options.Keys.push_back(args[i]);
        }
    }
    return options;
}

/// Each level as "<id>.xml", as the level builder reads them; a challenge as "challenge<k>.xml" with its opponents.
int WriteXml(const Options& options) {
    if (options.Keys.size() != 1) {
        throw std::invalid_argument("usage: quorvel-idle-levels xml FOLDER [--root DIR]");
    }
    const std::filesystem::path folder = options.Keys.front();
    const ShippedDocuments documents =
        MakeDocuments(ReadRecipes(options.Root / "assets"), MapShelf(options.Root / "assets"));
    for (const auto& [id, text] : documents.Levels) {
        WriteIfChanged(folder / fmt::format("{}.xml", id), text);
    }
    for (const auto& [id, texts] : documents.Challenges) {
        WriteIfChanged(folder / fmt::format("challenge{}.xml", id), texts.first);
        WriteIfChanged(folder / fmt::format("challenge{}-opponents.xml", id), texts.second);
    }
    std::cout << fmt::format("{} levels and {} challenges in {}\n", documents.Levels.size(),
                             documents.Challenges.size(), folder.string());
    return 0;
}

int Generate(const Options& options) {
    const Recipes recipes = ReadRecipes(options.Root / "assets");
    const ShippedDocuments documents = MakeDocuments(recipes, MapShelf(options.Root / "assets"));
    for (const std::string& file : WriteDocuments(documents, options.Root)) {
        std::cout << "wrote " << file << '\n';
    }
    std::cout << fmt::format("{} levels and {} challenges; waiting for their maps: {}\n", documents.Levels.size(),
                             documents.Challenges.size(),
                             documents.Waiting.empty() ? "none" : SharedUtility::JoinStrings(documents.Waiting, ", "));
    return 0;
}

/// Plays each level at its scale and moves the scale towards the time the level should take. Every amount of a level
/// grows with its scale while its rates stay, so the time to win grows nearly in proportion.
int Calibrate(const Options& options) {
    Recipes recipes = ReadRecipes(options.Root / "assets");
    const MapShelf maps(options.Root / "assets");
    const auto wanted = [&](const LevelRecipe& row) {
        return options.Keys.empty() || std::ranges::find(options.Keys, row.Key()) != options.Keys.end();
    };
    for (LevelRecipe& row : recipes.Levels) {
        const auto map = maps.Find(row.Map);
        if (row.Challenge || !map || !wanted(row)) {
            continue;
        }
        // A battle squeezes a day of play into its minutes: the automatic player should own the map before then.
        const double target = row.Battle ? 0.7 * 86400 : TargetSeconds(row.ID);
        for (int round = 0; round < 12; ++round) {
            const auto level = KelvLevelSerialization::Deserialize(MakeLevelDocument(row, recipes, *map));
            const PlayedLevel run = PlayLevel(level, map, {.StepSeconds = StepFor(target), .LimitSeconds = 4 * target});
            const double seconds = run.Won ? run.SimulatedSeconds : 4 * target;
            std::cout << fmt::format("{:>7} scale {:>12.6g}  {:>10.0f} s of {:>10.0f} s  {}{}\n", row.Key(), row.Scale,
                                     seconds, target, run.Won ? "won" : "not won",
                                     run.Health ? " health: " + *run.Health : "")
                      << std::flush;
            const double ratio = target / seconds;
            if (run.Won && std::abs(ratio - 1) < 0.03) {
                break;
            }
            // Two significant figures more than a player reads keep the recipe short.
            row.Scale = std::stod(fmt::format("{:.5g}", row.Scale * std::clamp(ratio, 0.01, 100.0)));
        }
    }
    // A challenge is as rich as its level, a tenth as long: its ticks grow until one side owns the map.
    for (LevelRecipe& row : recipes.Levels) {
        if (row.Challenge && wanted(row)) {
            for (const LevelRecipe& level : recipes.Levels) {
                if (!level.Challenge && level.ID == row.ID + 1) {
                    row.Scale = std::stod(fmt::format("{:.5g}", level.Scale / 10));
                }
            }
        }
    }
    WriteScales(options.Root / "assets", recipes.Levels);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = Parse({argv + 1, argv + argc});
        if (options.Command == "generate") {
            return Generate(options);
        }
        if (options.Command == "xml") {
            return WriteXml(options);
        }
        if (options.Command == "calibrate") {
            return Calibrate(options);
        }
        throw std::invalid_argument("Unknown command " + options.Command);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
}
