/*
 * Checks the picks that a player sends in, and turns the picks of all players into starting
 * territories. It works on a standing whose open territories still carry the marker for
 * distribution. A draft grants one territory per call and overwrites that marker, which is how the
 * next player's search knows to pass it by. Maps without scenarios use one draft for everybody,
 * and maps with them use one for each scenario. Territories still open at the end become neutral.
 */
#include "shared/authority/setup/picks.hpp"

#include "shared/authority/setup/distribution.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;

// Looks the territory up with `at`, so the ID must be known to be in the standing.
bool IsAvailable(const GameStanding& standing, TerritoryIDType territoryID) {
    return standing.Territories.at(territoryID).OwnerPlayerID == TerritoryStanding::AvailableForDistribution;
}

/// Grants players their wishes one at a time, out of one pool of territories.
class Draft {
public:
    // The pool may hold territories that are not open, as these are skipped when their turn comes.
    // `_consolations` is a view of `_pool`, which therefore must not be altered after the
    // constructor.
    Draft(const GameZk& game, const PicksByPlayer& picks, std::vector<TerritoryIDType> pool, GameStanding& standing)
        : _game(game), _settings(game.LinkedSettings()), _picks(picks), _pool(std::move(pool)), _standing(standing) {
        RandomUtility::RandomizeOrder(_pool);
        _consolations = _pool;
    }

    // Gives the player their best wish that is still open, or else a random open territory. A
    // player with an empty list of picks goes straight to the random ones, but one with no entry
    // at all is an error.
    void GrantNextWish(PlayerIDType playerID) {
        if (!_picks.contains(playerID)) {
            Assert::Fail("In game {}, playerPicks does not contain {}.  ActivePicks = {}", _game.ID, playerID,
                         JoinToStrings(Keys(_picks), ","));
        }
        // Starts the player's list on their first grant and leaves it where it stands on later
        // ones. The flag also sees to it that only the first territory gets a commander.
        const bool isFirst = _wishes.try_emplace(playerID, _picks.at(playerID)).second;
        std::optional<TerritoryIDType> granted = TakeNextAvailable(_wishes.at(playerID));
        if (!granted) {
            granted = TakeNextAvailable(_consolations);
        }

        // Throws when the pool has run out too, so callers must not ask for more grants than there
        // are open territories.
        TerritoryStanding& territory = _standing.Territories.at(granted.value());
        territory.OwnerPlayerID = playerID;
        territory.NumArmies = Armies(StartingArmies(territory.ID));
        if (isFirst && _settings.Commanders) {
            territory.AddSpecialUnit(Commander::Create(playerID));
        }
    }

private:
    using Wishes = std::span<const TerritoryIDType>;

    // Shortens the caller's view for good, which is right because a granted territory never opens
    // again. With picks 5, 8 and 9, where 8 went to someone else, the first call gives 5, and the
    // next drops 5 and 8 and gives 9.
    std::optional<TerritoryIDType> TakeNextAvailable(Wishes& wishes) const {
        while (!wishes.empty() && !IsAvailable(_standing, wishes.front())) {
            wishes = wishes.subspan(1);
        }
        return wishes.empty() ? std::nullopt : std::optional(wishes.front());
    }

    // A custom scenario sets armies for each territory, while other modes use one number for all.
    int StartingArmies(TerritoryIDType territoryID) const {
        return _settings.DistributionModeID == DistributionMode::CustomScenario
                   ? _settings.CustomScenario->Territories.at(territoryID).InitialArmies
                   : _settings.InitialPlayerArmiesPerTerritory;
    }

    const GameZk& _game;
    const GameSettings& _settings;
    // The views in `_wishes` point into these lists, so they must outlive the draft.
    const PicksByPlayer& _picks;
    std::vector<TerritoryIDType> _pool;
    GameStanding& _standing;
    /// What is left of the shuffled pool, and of each served player's picks.
    Wishes _consolations;
    Dictionary<PlayerIDType, Wishes> _wishes;
};

// Must run after the last draft, since it closes whatever is still open.
void NeutralizeLeftovers(const GameSettings& settings, GameStanding& standing) {
    for (TerritoryStanding& territory : Values(standing.Territories)) {
        if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            territory.OwnerPlayerID = TerritoryStanding::NeutralPlayerID;
            territory.NumArmies = Armies(settings.InitialNeutralsInDistribution);
        }
    }
}

}  // namespace

void ValidatePicks(const GamePlayer& player, std::span<const TerritoryIDType> picks, const GameStanding& standing) {
    const GameZk& game = player.LinkedGame();
    const GameSettings& settings = game.LinkedSettings();
    const MapDetails& map = game.LinkedMap();

    HashSet<TerritoryIDType> picked;
    for (const TerritoryIDType pick : picks) {
        // Repeats are refused, so the count below is one of different territories.
        Require(picked.insert(pick).second, ErrorTypes::DuplicateTerritoryID);
        // Has to come before the check for availability, which cannot look up a territory that is
        // not on the map.
        if (!map.Territories.contains(pick)) {
            throw ServerException(ErrorTypes::InvalidTerritory, fmt::format("pick {}", pick));
        }
        Require(IsAvailable(standing, pick), ErrorTypes::CannotPickNeutral);
    }

    if (!map.IsScenarioDistribution(settings.DistributionModeID)) {
        Require(Count(picks) >= settings.MinimumNumberOfPicks(game, map, standing), ErrorTypes::NotEnoughPicks);
        return;
    }
    // One pick is enough here, because the draft fills up from the player's own scenario.
    Require(!picks.empty(), ErrorTypes::NotEnoughPicks);
    const auto scenario = ToHashSet(map.GetTerritoriesForScenario(settings.DistributionModeID, player.ScenarioID));
    Require(ContainsAll(scenario, picks), ErrorTypes::CannotPickAnotherScenario);
}

// Takes the order by value, as it is turned round after each round.
void HonourPicksInOrder(const GameZk& game, const PicksByPlayer& picks, std::vector<PlayerIDType> pickOrder,
                        GameStanding& standing) {
    // Worked out before the first grant, while the standing still shows all the open territories.
    const int rounds = game.LinkedSettings().TerritoriesPerPlayer(game, game.LinkedMap(), standing);
    Draft draft(game, picks, ToVector(Keys(standing.Territories)), standing);
    for (int round = 0; round < rounds; ++round) {
        for (const PlayerIDType playerID : pickOrder) {
            draft.GrantNextWish(playerID);
        }
        // Makes up for picking late: players 1, 2 and 3 are served 1 2 3, then 3 2 1, then 1 2 3.
        std::ranges::reverse(pickOrder);
    }
    NeutralizeLeftovers(game.LinkedSettings(), standing);
}

void HonourPicksByScenario(const GameZk& game, const PicksByPlayer& picks, GameStanding& standing) {
    const int limit = StartingTerritoryLimit(game.LinkedSettings());
    for (const ScenarioSide& side : ScenarioSides(game)) {
        // The count below takes all of the side's territories as open. If one were not, the draft
        // could run dry before its last grant.
        Assert::Fatal(std::ranges::all_of(side.Territories, std::bind_front(IsAvailable, std::cref(standing))),
                      "Ensure all territories are available for distribution");
        // With 7 territories, 2 players and a limit of 3, 6 are granted and 1 turns neutral.
        // Without a limit all 7 are granted, 4 and 3.
        const int count = std::min(Count(side.Territories), SaturatingMultiply(limit, Count(side.Players)));
        // A draft of its own for each side keeps the random grants inside that scenario.
        Draft draft(game, picks, side.Territories, standing);
        for (int granted = 0; granted < count; ++granted) {
            draft.GrantNextWish(side.Players[granted % side.Players.size()]);
        }
    }
    NeutralizeLeftovers(game.LinkedSettings(), standing);
}

}  // namespace quorvel
