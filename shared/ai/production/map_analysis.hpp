#pragma once

#include "shared/ai/common/map_search.hpp"
#include "shared/ai/production/bot_state.hpp"

// The planning tools that the picks and the order stages share. `weOwn` says which territories count as held: the
// picks pretend to hold their candidate.
namespace quorvel::Prod {

namespace FindPath {

/// From the step after `start` to the nearest territory that is a finish; only `start` when that is one itself.
/// Nothing when there is no way or no time left.
std::optional<TerritoryList> TryFindShortestPath(const BotState& bot, TerritoryIDType start,
                                                 const TerritoryTest& finish, const TerritoryTest& visitOpt = {});
/// From the step after the nearest territory that is a start, up to `finish`.
std::optional<TerritoryList> TryFindShortestPathReversed(const BotState& bot, const TerritoryTest& start,
                                                         TerritoryIDType finish, const TerritoryTest& visitOpt = {});

}  // namespace FindPath

/// How the rest of a bonus falls when each turn takes everything in it that touches what is held.
struct BonusPath {
    int TurnsToTakeByDistance = 0;
    /// The ways to the territories that fall last.
    TerritorySet TerritoriesOnCriticalPath;

    /// Nothing when it cannot be taken without leaving it.
    static std::optional<BonusPath> TryCreate(const BotState& bot, BonusIDType bonusID, const TerritoryTest& weOwn);

    std::string ToString() const;
};

/// What it takes to capture a set of territories.
struct CaptureTerritories {
    int NumTurns = 0;
    /// Over all those turns; negative when there are more than enough already.
    int ArmiesNeededToDeploy = 0;

    /// `defenders` has an entry for each territory to take. Nothing when it would take `timeout` turns or more.
    static std::optional<CaptureTerritories> TryFindTurnsToTake(const BotState& bot, const BonusPath& path,
                                                                int armiesWeHaveInOrAroundBonus, int armiesEarnPerTurn,
                                                                std::span<const int> defenders, int timeout = 30);

    std::string ToString() const;
};

namespace ExpansionHelper {

/// The weight of a bonus whose worth just makes up for its cost.
inline constexpr float BaseBonusWeight = 1000;

/// What one army in the way takes off a weight.
float ArmyMultiplier(double defensiveKillRate);
/// The attraction of a bonus, whose value must be positive.
float WeighBonus(const BotState& bot, BonusIDType bonusID, const TerritoryTest& weOwn, int turnsToTake);
/// The best weight, plus a tenth of every other that is positive.
float WeighMultipleBonuses(std::span<const float> weights);

/// The armies that can be seen there, or else the fewest that an opponent would keep, or else those it started with.
Armies GuessNumberOfArmies(const BotState& bot, const TerritoryStanding& territory);
Armies GuessNumberOfArmies(const BotState& bot, TerritoryIDType id);

}  // namespace ExpansionHelper
}  // namespace quorvel::Prod
