#include "shared/singleplayer/saves/save_check.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

class Damage : public FormatError {
public:
    explicit Damage(const std::string& what) : FormatError("This saved game is damaged: " + what) {}
};

void Require(bool whole, const std::string& what) {
    if (!whole) {
        throw Damage(what);
    }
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
    if (game.ActiveTurnOrders) {
        for (const PlayerIDType id : Keys(*game.ActiveTurnOrders)) {
            Require(game.Game.Players.contains(id), fmt::format("it holds orders of player {}, who is not in it", id));
        }
    }
}

void CheckStanding(const ServerGameSP& game, const GameStanding* standing, std::string_view what, bool picking) {
    if (!standing) {
        return;
    }
    const MapDetails& map = game.Map();
    if (standing->Territories.size() != map.Territories.size()) {
        throw FormatError(
            fmt::format("This saved game was played on another map, of {} territories", standing->Territories.size()));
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
    // A mod's hooks have effects of their own, so a game with mods is not played ahead.
    const bool playing = copy.Game.State == GameState::Playing || copy.Game.State == GameState::DistributingTerritories;
    if (playing && copy.Settings().Mods.empty() && (latest < 1 || held(latest - 1))) {
        for (GamePlayer* player : copy.Game.PlayingPlayers()) {
            player->HumanTurnedIntoAI = true;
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
    CheckStanding(game, game.DistributionStanding.get(), "standing of the picks", true);
    CheckStanding(game, game.TurnZeroStanding.get(), "first standing", state == GameState::DistributingTerritories);
    CheckStanding(game, game.PreviousTurnStanding.get(), "standing before the last turn", false);
    CheckStanding(game, game.LatestTurnStanding.get(), "latest standing", state == GameState::DistributingTerritories);
    try {
        Rehearse(game);
    } catch (const std::exception& error) {
        throw Damage(error.what());
    }
}

}  // namespace quorvel
