/*
 * Writes a game to disk and reads it back to be played on. `ResumeGame` reads the body, loads the
 * game on the map that `MapFor` settles on, and checks territories and mods before it hands the
 * game out. A standard exception on the way leaves as one `UserConsumeableException` that names
 * the file.
 */
#include "tools/sim/core/save_file.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tools/sim/core/files.hpp"
#include "tools/sim/core/game_setup.hpp"

namespace quorvel::sim {
namespace {

/// Far beyond the save of any game that the simulator plays.
constexpr std::size_t kMostSaveBytes = std::size_t{512} << 20;

// Compares the territory IDs in whatever order they come. A missing or extra ID fails the check;
// changed connections don't show.
void RequireOwnMap(const ServerGameSP& game) {
    const GameStanding& standing = game.GetGameStanding(game.Game.NumberOfTurns);
    if (!std::ranges::is_permutation(Keys(standing.Territories), Keys(game.Map().Territories))) {
        throw UserConsumeableException(
            fmt::format("It was played on another map, of {} territories", standing.Territories.size()));
    }
}

// Stops at the first mod that the cache lacks, so several missing mods are reported one run at a
// time.
void RequireMods(const ServerGameSP& game) {
    for (const ModIDType mod : Keys(game.Settings().Mods)) {
        if (!LocalHost::Current().ModCache.contains(mod)) {
            throw UserConsumeableException(
                fmt::format("It was played with mod {}, which has no --mod folder: repeat its --mod", mod));
        }
    }
}

}  // namespace

void SaveGame(const ServerGameSP& game, const std::filesystem::path& file) {
    WriteFileByDraft(file, SerializeSPEGame::SerializeBody(game));
}

ServerGameSP ResumeGame(const Options& options) {
    try {
        const std::string body = ReadRegularFile(options.Resume.value(), kMostSaveBytes);
        ServerGameSP game = SavedSPEGame::LoadGameFromBody(body, MapFor(options, SavedSPEGame::MapFromBody(body)));
        RequireOwnMap(game);
        RequireMods(game);
        return game;
    } catch (const std::exception& error) {
        // Line breaks in the message become ": ", which keeps the error on one line.
        throw UserConsumeableException(
            fmt::format("Cannot resume {}: {}", options.Resume.value(), ReplaceAll(error.what(), "\n", ": ")));
    }
}

}  // namespace quorvel::sim
