/*
 * Estimates how long a bonus takes to capture, how many armies that needs and how much the bonus
 * is worth. BonusPath grows our holdings ring by ring to get the least number of turns by
 * distance, and uses FindPath to mark the territories on the way to the last ring.
 * CaptureTerritories starts from that number and adds turns until income covers the armies needed.
 * ExpansionHelper turns the resulting turns, the bonus value and the armies involved into a
 * weight, guessing armies where fog hides them.
 */
#include "shared/ai/production/map_analysis.hpp"

#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr double kPathSearchSeconds = 10;

// Unites a shortest path to each territory of the last ring. Passing only through our land and the
// territories still to take keeps a path from cutting through other land. A territory without a
// path is logged and adds nothing.
TerritorySet CriticalPath(const BotState& bot, const TerritoryList& lastRing, const TerritorySet& toTake,
                          const TerritoryTest& weOwn) {
    const TerritoryTest isPassable = [&](TerritoryIDType id) { return toTake.contains(id) || weOwn(id); };
    TerritorySet critical;
    for (const TerritoryIDType last : lastRing) {
        if (const auto path = FindPath::TryFindShortestPathReversed(bot, weOwn, last, isPassable)) {
            AddRange(critical, *path);
        } else {
            AILog::Log("BonusPath", "  Could not find a path to {}", bot.TerrString(last));
        }
    }
    return critical;
}

/// A territory that could be picked now holds either a player's first armies or the neutrals that replaced them.
int ArmiesAfterDistribution(const GameSettings& settings) {
    return std::max(settings.InitialNeutralsInDistribution, settings.InitialPlayerArmiesPerTerritory);
}

/// How many armies' worth of trouble it is to take a territory that we do not hold.
float Resistance(const BotState& bot, const TerritoryStanding& territory) {
    const PlayerIDType owner = territory.OwnerPlayerID;
    if (owner == TerritoryStanding::AvailableForDistribution) {
        return static_cast<float>(ArmiesAfterDistribution(bot.Settings));
    }
    const auto defense = static_cast<float>(ExpansionHelper::GuessNumberOfArmies(bot, territory).DefensePower());
    if (bot.IsTeammate(owner)) {
        // Another bot will not mind, but a human would.
        return bot.Game.Players.at(owner).IsAIOrHumanTurnedIntoAI() ? 0 : 4 * defense;
    }
    // Visible armies of an opponent count three times: a defense of 5 gives 15, against 5 for a
    // neutral and 20 for a human teammate. Fogged ones count once, as their number is a guess.
    return bot.IsOpponent(owner) && !territory.NumArmies.Fogged() ? 3 * defense : defense;
}

}  // namespace

// Searches outward ring by ring, so the first match is among the nearest. An empty result can also
// mean that time ran out, so it does not prove that no path exists.
std::optional<TerritoryList> FindPath::TryFindShortestPath(const BotState& bot, TerritoryIDType start,
                                                           const TerritoryTest& finish, const TerritoryTest& visitOpt) {
    if (finish(start)) {
        return TerritoryList{start};
    }
    for (RingSearch search(bot.Map, start, visitOpt); !bot.PastTime(kPathSearchSeconds) && search.Advance();) {
        for (const TerritoryIDType id : search.Ring()) {
            if (finish(id)) {
                return search.PathTo(id);
            }
        }
    }
    return std::nullopt;
}

// Searches from the single finish towards the many possible starts, then turns the path around.
// The start that was reached is dropped and finish is put at the end. If finish itself passes the
// start test, the list of one is emptied and refilled with it.
std::optional<TerritoryList> FindPath::TryFindShortestPathReversed(const BotState& bot, const TerritoryTest& start,
                                                                   TerritoryIDType finish,
                                                                   const TerritoryTest& visitOpt) {
    std::optional<TerritoryList> path = TryFindShortestPath(bot, finish, start, visitOpt);
    if (path) {
        path->pop_back();
        std::ranges::reverse(*path);
        path->push_back(finish);
    }
    return path;
}

// Each pass is a turn that takes the territories next to land held before it. In a chain A, B, C
// where only A touches ours, the rings are A, B and C, which makes 3 turns. An empty ring means
// that the rest cannot be reached from inside the bonus or from our land. Otherwise a pass returns
// or shortens the remaining list, so the loop ends.
std::optional<BonusPath> BonusPath::TryCreate(const BotState& bot, BonusIDType bonusID, const TerritoryTest& weOwn) {
    TerritoryList remaining = Where(bot.TerritoriesOf(bonusID), std::not_fn(weOwn));
    if (remaining.empty()) {
        return BonusPath{};
    }
    // Copied before the loop shrinks the remaining list, because CriticalPath needs the full set
    // to walk through.
    const TerritorySet toTake = ToHashSet(remaining);
    TerritorySet taken;
    const auto isHeld = [&](TerritoryIDType id) { return weOwn(id) || taken.contains(id); };

    for (int turns = 1;; ++turns) {
        const TerritoryList ring =
            Where(remaining, [&](TerritoryIDType id) { return std::ranges::any_of(bot.NeighborsOf(id), isHeld); });
        if (ring.empty()) {
            AILog::Log("BonusPath", "  Could not find a way to take bonus {} without leaving it",
                       bot.BonusString(bonusID));
            return std::nullopt;
        }
        if (ring.size() == remaining.size()) {
            return BonusPath{turns, CriticalPath(bot, ring, toTake, weOwn)};
        }
        // Added only once the ring is complete, so a territory taken this turn cannot open up
        // another in the same turn.
        AddRange(taken, ring);
        std::erase_if(remaining, isHeld);
    }
}

std::string BonusPath::ToString() const {
    return fmt::format("TurnsToTakeByDistance={}", TurnsToTakeByDistance);
}

// Assumes captures spread evenly over the turns. Say 4 defenders, a shortfall of 10, 1 army freed
// per capture, an income of 4 and a distance of 1. One turn frees nothing in time, and 10 is more
// than 4. With two turns, 2 early captures cut the need to 8, which equals the income of 2 * 4, so
// the result is 2 turns and 8 armies. The timeout itself is never tried.
std::optional<CaptureTerritories> CaptureTerritories::TryFindTurnsToTake(const BotState& bot, const BonusPath& path,
                                                                         int armiesWeHaveInOrAroundBonus,
                                                                         int armiesEarnPerTurn,
                                                                         std::span<const int> defenders, int timeout) {
    Assert::Fatal(armiesEarnPerTurn >= 0, "Negative armiesEarnPerTurn");
    const int count = Count(defenders);
    const int total = std::accumulate(defenders.begin(), defenders.end(), 0, SaturatingAdd);
    const auto share = [](int whole, int parts) {
        return parts == 0 ? 0 : RoundHalfAway(static_cast<double>(whole) / parts);
    };

    const int perTerritory = bot.ArmiesToTake(Armies(share(total, count)));
    // What a capture leaves over after its losses and the guard that stays behind. The 64-bit
    // arithmetic keeps the differences and the later product from overflowing an int.
    const std::int64_t freedPerTerritory = std::int64_t{perTerritory} - bot.LossesAgainst(perTerritory) - bot.Guard();
    const std::int64_t shortfall = std::int64_t{bot.ArmiesToTake(Armies(total))} - armiesWeHaveInOrAroundBonus;

    for (int turns = path.TurnsToTakeByDistance; turns < timeout; ++turns) {
        // The survivors of the captures before the last turn fight again.
        const int takenEarly = std::min(count - share(count, turns), count - 1);
        const std::int64_t toDeploy = shortfall - takenEarly * freedPerTerritory;
        // The need can be zero or negative when the armies at hand are already enough.
        if (toDeploy <= std::int64_t{armiesEarnPerTurn} * turns) {
            return CaptureTerritories{turns, SaturateToInt(toDeploy)};
        }
        if (armiesEarnPerTurn == 0) {
            break;
        }
    }
    return std::nullopt;
}

std::string CaptureTerritories::ToString() const {
    return fmt::format("TurnsToTake={} ArmiesNeededToDeploy={}", NumTurns, ArmiesNeededToDeploy);
}

float ExpansionHelper::ArmyMultiplier(double defensiveKillRate) {
    return static_cast<float>(defensiveKillRate) + 0.8f;
}

// Callers must leave out bonuses worth less than 1, as these throw. A value of 5 taken in 3 turns
// adds 20, or 35 if IsFFA is set, and loses 10 for the two turns after the first. Guards for the
// whole bonus are subtracted, armies on territories we own add to the weight and the resistance of
// the others lowers it.
float ExpansionHelper::WeighBonus(const BotState& bot, BonusIDType bonusID, const TerritoryTest& weOwn,
                                  int turnsToTake) {
    const auto value = static_cast<float>(bot.BonusValue(bonusID));
    if (value < 1) {
        throw std::runtime_error("Considered zero or negative bonuses");
    }
    const TerritoryList& territories = bot.TerritoriesOf(bonusID);
    float weight = bot.BonusFuzz(bonusID) + BaseBonusWeight;
    weight += (bot.IsFFA ? 7.0f : 4.0f) * value;
    weight -= value * static_cast<float>(turnsToTake - 1);
    weight -= static_cast<float>(Count(territories) * bot.Guard());

    const float perArmy = ArmyMultiplier(bot.Settings.DefenseKillRate);
    for (const TerritoryIDType id : territories) {
        if (weOwn(id)) {
            weight += perArmy * static_cast<float>(bot.ArmiesOn(id).AttackPowerOr(0));
        } else {
            weight -= perArmy * Resistance(bot, bot.Territory(id));
        }
    }
    return weight;
}

// The best weight counts in full and each other positive one adds a tenth, so 30, 30 and -5 give
// 33. Comparing addresses instead of values lets an equal second weight still add its share. A
// lone negative weight is returned as it is, and an empty list gives 0.
float ExpansionHelper::WeighMultipleBonuses(std::span<const float> weights) {
    const float* best = MaxSelectorOrDefault(weights, std::identity());
    float total = best ? *best : 0;
    for (const float& weight : weights) {
        if (&weight != best && weight > 0) {
            total += weight / 10;
        }
    }
    return total;
}

// Goes from the surest source to the vaguest: the visible count, the guard assumed for an
// opponent, what is known from the distribution, and last the setting for territories outside it.
Armies ExpansionHelper::GuessNumberOfArmies(const BotState& bot, const TerritoryStanding& territory) {
    if (!territory.NumArmies.Fogged()) {
        return territory.NumArmies;
    }
    if (bot.IsOpponent(territory.OwnerPlayerID)) {
        return Armies(bot.Guard());
    }
    if (bot.DistributionStanding) {
        const TerritoryStanding& atStart = bot.DistributionStanding->Territories.at(territory.ID);
        if (atStart.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            return Armies(ArmiesAfterDistribution(bot.Settings));
        }
        if (!atStart.NumArmies.Fogged()) {
            return atStart.NumArmies;
        }
    }
    return Armies(bot.Settings.InitialNonDistributionArmies);
}

Armies ExpansionHelper::GuessNumberOfArmies(const BotState& bot, TerritoryIDType id) {
    return GuessNumberOfArmies(bot, bot.Territory(id));
}

}  // namespace quorvel::Prod
