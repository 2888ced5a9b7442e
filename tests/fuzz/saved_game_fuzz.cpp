// The body of a saved single-player game, as the saved-games list reads it back from the device, and the game it
// holds played on: whatever the file says, it is refused as damaged or it plays.
#include <optional>
#include <stdexcept>
#include <string>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/support/model/builders.hpp"

using namespace quorvel;

namespace {

/// The seed of the bots' play of one input, drawn from its bytes, so that an input that finds a fault finds it again.
std::uint64_t SeedOf(std::string_view body) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : body) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    }
    return hash;
}

/// The map of the saves that the tests make; a save of any other map is refused before it is checked.
const std::shared_ptr<const MapDetails>& Map() {
    static const auto map =
        std::make_shared<const MapDetails>(test::MapBuilder::Line(5).Bonus(1, 3, {1, 2}).Bonus(2, 2, {4, 5}).Build());
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::Text(data, size);
    const ScopedRandomSeed seed(SeedOf(body));
    std::optional<ServerGameSP> game;
    // Damage is refused with an error of the game's own, never one of its assertions, which would be a fault.
    try {
        game.emplace(SavedSPEGame::LoadGameFromBody(body, Map()));
    } catch (const AssertFailedException&) {
        throw;
    } catch (const std::runtime_error&) {
    } catch (const std::logic_error&) {
    }
    if (!game) {
        return 0;
    }
    // A save that was read is whole: the bots can play it on, every player can look at it, and it saves again.
    for (int turn = 0; turn < 2 && game->Game.State != GameState::Finished; ++turn) {
        game->TakeAiTurns();
    }
    for (const PlayerIDType player : Keys(game->Game.Players)) {
        game->GetGameStandingsForPlayer({game->Game.NumberOfTurns}, player);
    }
    const std::string again = SerializeSPEGame::SerializeBody(*game);
    SavedSPEGame::LoadGameFromBody(again, Map());
    return 0;
}
