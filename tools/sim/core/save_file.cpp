#include "tools/sim/core/save_file.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tools/sim/core/game_setup.hpp"

namespace quorvel::sim {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw UserConsumeableException("The file cannot be opened");
    }
    return {std::istreambuf_iterator<char>(stream), {}};
}

void RequireOwnMap(const ServerGameSP& game) {
    const GameStanding& standing = game.GetGameStanding(game.Game.NumberOfTurns);
    if (!std::ranges::is_permutation(Keys(standing.Territories), Keys(game.Map().Territories))) {
        throw UserConsumeableException(
            fmt::format("It was played on another map, of {} territories", standing.Territories.size()));
    }
}

}  // namespace

void SaveGame(const ServerGameSP& game, const std::filesystem::path& file) {
    const std::filesystem::path draft = file.string() + ".draft";
    if (!(std::ofstream(draft, std::ios::binary) << SerializeSPEGame::SerializeBody(game) << std::flush)) {
        throw UserConsumeableException(fmt::format("Cannot write {}", file.string()));
    }
    std::filesystem::rename(draft, file);
}

ServerGameSP ResumeGame(const Options& options) {
    try {
        const std::string body = ReadText(options.Resume.value());
        ServerGameSP game = SavedSPEGame::LoadGameFromBody(body, MapFor(options, SavedSPEGame::MapFromBody(body)));
        RequireOwnMap(game);
        return game;
    } catch (const std::exception& error) {
        throw UserConsumeableException(
            fmt::format("Cannot resume {}: {}", options.Resume.value(), ReplaceAll(error.what(), "\n", ": ")));
    }
}

}  // namespace quorvel::sim
