#include "server/games/hosted/hooks_outside.hpp"

#include <fmt/format.h>

#include "server/games/hosted/hosted_game.hpp"
#include "server/store/outside_the_write.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::server {
namespace {

/// What the work outside the write made of the game.
struct MadeOfGame {
    std::any Result;
    Bytes Game;
    std::vector<GameTurnPtr> Turns;
    std::vector<std::pair<PlayerIDType, int>> NewlyBooted;
    std::vector<ModFunctionPerf> Performance;
};

/// The step, the mods as the write linked them, and the game as the step finds it: what the work is done from.
std::string KeyOf(std::string_view what, const HostedGame& game, const Bytes& bytes) {
    std::string key = fmt::format("{}/{}", what, game.Turns.size());
    for (const std::shared_ptr<const Mod>& mod : game.Mods) {
        key += fmt::format("/{}@{}", mod->ID.GetValue(), mod->LastModifiedDate.Ticks());
    }
    key += '/';
    key.append(bytes.begin(), bytes.end());
    return key;
}

/// The game as the work left it, with what only the write's own game knows: which turns the store holds already,
/// the mods that it linked, and who was booted since it was loaded.
void TakeMade(HostedGame& game, const MadeOfGame& made) {
    HostedGame after =
        HostedGame::Deserialize(made.Game, Serializer::CurrentVersion, game.Game.SharedMap(), made.Turns);
    after.StoredTurns = game.StoredTurns;
    after.StoredLastTurn = game.StoredLastTurn;
    after.Mods = game.Mods;
    after.ModFailed = game.ModFailed;
    after.NewlyBooted = game.NewlyBooted;
    after.NewlyBooted.insert(after.NewlyBooted.end(), made.NewlyBooted.begin(), made.NewlyBooted.end());
    std::vector<ModFunctionPerf> performance = game.TakeModPerformance();
    performance.insert(performance.end(), made.Performance.begin(), made.Performance.end());
    after.AddModPerformance(std::move(performance));
    game = std::move(after);
}

}  // namespace

std::any RunHooks(HostedGame& game, std::string_view what, std::function<std::any(HostedGame&)> work) {
    if (!game.Settings().HasMods() || !Store::WritingHere()) {
        return work(game);
    }
    OutsideTheWrite* const outside = OutsideTheWrite::Here();
    if (!outside) {
        throw ServerException(ErrorTypes::ServerError, "A game's mods were asked to run inside a write");
    }
    const std::string step = fmt::format("{} {}", what, outside->Count(std::string(what)));
    Bytes bytes = game.Serialize(Serializer::CurrentVersion);
    std::string key = KeyOf(what, game, bytes);
    if (const OutsideTheWrite::Outcome* done = outside->Done(key)) {
        if (done->Failure) {
            // The hooks would fail alike on the same game: the failure is told again, and filed once.
            std::rethrow_exception(done->Failure);
        }
        const auto& made = std::any_cast<const MadeOfGame&>(done->Made);
        TakeMade(game, made);
        return made.Result;
    }
    outside->Ask(step, std::move(key),
                 [bytes = std::move(bytes), map = game.Game.SharedMap(), turns = game.Turns, mods = game.Mods,
                  failed = game.ModFailed, work = std::move(work)]() -> std::any {
                     HostedGame copy = HostedGame::Deserialize(bytes, Serializer::CurrentVersion, map, turns);
                     copy.Mods = mods;
                     copy.ModFailed = failed;
                     MadeOfGame made;
                     made.Result = work(copy);
                     made.Game = copy.Serialize(Serializer::CurrentVersion);
                     made.Turns = copy.Turns;
                     made.NewlyBooted = copy.NewlyBooted;
                     made.Performance = copy.TakeModPerformance();
                     return made;
                 });
    throw WorkAskedOutsideTheWrite();
}

}  // namespace quorvel::server
