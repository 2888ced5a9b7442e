#include "shared/singleplayer/saves/save_check.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

class Damage : public FormatError {
public:
    explicit Damage(const std::string& what) : FormatError(fmt::format("{}is damaged: {}", kSaveRefusal, what)) {}
};

void Require(bool whole, const std::string& what) {
    if (!whole) {
        throw Damage(what);
    }
}

/// What fails as the game is played on is told to the player in the game's words, and kept in the log as it was.
[[noreturn]] void RefuseAsUnplayable(const std::exception& error) {
    LoggingVM::Log("SaveCheck", "The game could not be played on: {}", error.what());
    throw Damage("it cannot be played on from where it was saved");
}

void CheckPlayers(const ServerGameSP& game) {
    Require(!game.Game.Players.empty(), "it has no players");
    for (const auto& [id, player] : game.Game.Players) {
        Require(player.ID() == id && id.GetValue() > 0, fmt::format("player {} is filed under {}", player.ID(), id));
        Require(game.ClientPlayers.contains(id), fmt::format("player {} has no seat", id));
    }
    Require(game.ClientPlayers.size() == game.Game.Players.size(), "it has seats for players who are not in it");
    const auto areAllPlayers = [&](const std::optional<std::vector<PlayerIDType>>& order, std::string_view what) {
        if (order) {
            for (const PlayerIDType id : *order) {
                Require(game.Game.Players.contains(id),
                        fmt::format("its {} names player {}, who is not in it", what, id));
            }
        }
    };
    areAllPlayers(game.PickOrder, "order of picks");
    areAllPlayers(game.CyclicMoveOrder, "move order");
    // The cycle is the order in which every player moves, once a turn: one that leaves a player out never plays the
    // player's orders.
    if (game.CyclicMoveOrder && !game.CyclicMoveOrder->empty()) {
        for (const GamePlayer* player : game.Game.PlayingPlayers()) {
            const auto times = std::ranges::count(*game.CyclicMoveOrder, player->ID());
            Require(times == 1, fmt::format("its move order names player {} {} times", player->ID(), times));
        }
    }
    Require(game.Game.State != GameState::Playing || game.ActiveTurnOrders.has_value(),
            "it holds no orders for the coming turn");
    Require(game.Game.State != GameState::DistributingTerritories || game.ActiveTerritoryPicks.has_value(),
            "it holds no picks of territories");
    if (game.ActiveTurnOrders) {
        for (const PlayerIDType id : Keys(*game.ActiveTurnOrders)) {
            Require(game.Game.Players.contains(id), fmt::format("it holds orders of player {}, who is not in it", id));
        }
    }
}

/// The dice work with the kill rates and the luck that a game can be made with: beyond them, kills of many armies
/// run past what a number holds, in whatever battle first meets them.
void CheckCombat(const GameSettings& settings) {
    const auto isRate = [](double value) { return value >= 0 && value <= 1; };
    Require(isRate(settings.OffenseKillRate) && isRate(settings.DefenseKillRate),
            fmt::format("its armies kill {} and {} of their opponents", settings.OffenseKillRate,
                        settings.DefenseKillRate));
    Require(isRate(settings.LuckModifier), fmt::format("its luck counts {} times", settings.LuckModifier));
}

void CheckStanding(const ServerGameSP& game, const GameStanding* standing, std::string_view what, bool picking) {
    if (!standing) {
        return;
    }
    const MapDetails& map = game.Map();
    if (standing->Territories.size() != map.Territories.size()) {
        throw FormatError(
            fmt::format("{}was played on another map, of {} territories", kSaveRefusal, standing->Territories.size()));
    }
    for (const auto& [id, territory] : standing->Territories) {
        Require(territory.ID == id && map.Territories.contains(id),
                fmt::format("the {} holds territory {}, which is not on its map", what, id));
        const PlayerIDType owner = territory.OwnerPlayerID;
        Require(owner == TerritoryStanding::NeutralPlayerID || game.Game.Players.contains(owner) ||
                    (picking && owner == TerritoryStanding::AvailableForDistribution),
                fmt::format("in the {} territory {} is owned by {}, who is not in the game", what, id, owner));
        Require(territory.NumArmies.NumArmies() >= 0 && !territory.NumArmies.Fogged(),
                fmt::format("in the {} territory {} holds {} armies", what, id, territory.NumArmies.NumArmies()));
    }
    for (const PlayerIDType id : Keys(standing->PlayerState)) {
        Require(game.Game.Players.contains(id), fmt::format("the {} names player {}, who is not in it", what, id));
    }
}

/// Enough turns to play past the one that the save holds orders for, and into one that the bots make afresh.
constexpr int kTurnsRehearsed = 3;

bool IsPlaying(const ServerGameSP& game) {
    return game.Game.State == GameState::Playing || game.Game.State == GameState::DistributingTerritories;
}

bool CanRunMods(const ServerGameSP& game) {
    const LocalHost& host = LocalHost::Current();
    const auto& mods = game.Settings().Mods;
    return mods.empty() || (host.CreateModContext &&
                            std::ranges::all_of(Keys(mods), [&](ModIDType id) { return host.ModCache.contains(id); }));
}

/// What opening the game and playing on will do, on a copy, with the shared generator left as it was.
void Rehearse(const ServerGameSP& game) {
    const ScopedRandomSeed seed(0);
    ServerGameSP copy = game;
    // The standings that are kept, as far as the save holds them: of the picks, the first, and the last two.
    const int latest = copy.Game.NumberOfTurns;
    std::vector<int> standings;
    const auto held = [&](int turn) {
        const GameStanding* standing = turn == -1           ? copy.DistributionStanding.get()
                                       : turn == latest     ? copy.LatestTurnStanding.get()
                                       : turn == latest - 1 ? copy.PreviousTurnStanding.get()
                                                            : copy.TurnZeroStanding.get();
        return turn >= -1 && turn <= latest && standing != nullptr;
    };
    for (const int turn : {-1, 0, latest - 1, latest}) {
        if (held(turn) && std::ranges::find(standings, turn) == standings.end() &&
            (turn != -1 || !copy.Settings().AutomaticTerritoryDistribution)) {
            standings.push_back(turn);
        }
    }
    for (const PlayerIDType id : Keys(copy.Game.Players)) {
        copy.GetGameStandingsForPlayer(standings, id);
        // Opening the game shows the latest turn, seen from the standing before it.
        if (latest > 0 && held(latest - 1)) {
            copy.GetTurns({latest - 1}, id);
        }
    }
    for (const PlayerIDType id : Keys(copy.Game.Players)) {
        copy.GetGameDetailsForClient(id);
    }
    // The bots play on for a few turns, with the game's mods on a copy of their data, as play would go on. A game
    // whose mods this device cannot run cannot go on here, and says so when it is played, whatever its file holds.
    if (!CanRunMods(copy)) {
        return;
    }
    // The orders that the save holds are played as they are, and the bots play the seats that have none.
    for (int turn = 0; turn < kTurnsRehearsed && IsPlaying(copy); ++turn) {
        for (GamePlayer* player : copy.Game.PlayingPlayers()) {
            if (turn > 0 || !player->HasCommittedOrders) {
                player->HumanTurnedIntoAI = true;
            }
        }
        copy.TakeAiTurns();
    }
}

}  // namespace

void CheckSavedGame(const ServerGameSP& game) {
    const GameState state = game.Game.State;
    Require(state == GameState::DistributingTerritories || state == GameState::Playing || state == GameState::Finished,
            fmt::format("it is in state {}", static_cast<int>(state)));
    Require(game.Game.NumberOfTurns >= -1, fmt::format("it is at turn {}", game.Game.NumberOfTurns));
    // A game that goes on builds on every turn it has played.
    Require(state == GameState::Finished ||
                game.Turns.size() == static_cast<std::size_t>(std::max(0, game.Game.NumberOfTurns)),
            fmt::format("it holds {} turns, and says {}", game.Turns.size(), game.Game.NumberOfTurns));
    if (const std::optional<std::string> damage = game.Map().FindDamage()) {
        throw Damage(*damage);
    }
    CheckPlayers(game);
    CheckCombat(game.Settings());
    CheckStanding(game, game.DistributionStanding.get(), "standing of the picks", true);
    CheckStanding(game, game.TurnZeroStanding.get(), "first standing", state == GameState::DistributingTerritories);
    CheckStanding(game, game.PreviousTurnStanding.get(), "standing before the last turn", false);
    CheckStanding(game, game.LatestTurnStanding.get(), "latest standing", state == GameState::DistributingTerritories);
    try {
        Rehearse(game);
    } catch (const ServerException& error) {
        // A mod that fails as the game plays on is the mod's fault, and shows as its own when the game is played.
        if (error.ErrorType != ErrorTypes::ModFailed) {
            RefuseAsUnplayable(error);
        }
    } catch (const std::exception& error) {
        RefuseAsUnplayable(error);
    }
}

}  // namespace quorvel
