#pragma once

#include "shared/ai/production/map_analysis.hpp"

// The routes of a stack that attacks on from each territory it takes. They are planned on a standing in which the
// captures already ordered this turn have happened.
namespace quorvel::Prod {

/// The way from a stack to one bonus.
struct MultiAttackPathToBonus {
    BonusIDType BonusID;
    /// The last territory before the bonus, which is the stack's own when it stands in or next to it.
    TerritoryIDType Threshold;
    /// The defence on the way, up to and including the threshold.
    int ArmiesNeedToKillToGetThere = 0;
};

/// The ways from one stack to all the bonuses around it, found in one search. They never cross our side's land.
class MultiAttackReach {
public:
    /// Leaves out the bonuses that lie more than `maxDistance` steps away, and may leave out those that `armies` would
    /// not survive the walk to.
    MultiAttackReach(const BotState& bot, const GameStanding& standing, TerritoryIDType startFrom, int maxDistance,
                     int armies);

    /// Null for a bonus that is out of reach or all ours.
    const MultiAttackPathToBonus* PathTo(BonusIDType bonusID) const;
    /// The territories to attack on the way to the bonus.
    TerritoryList Approach(const MultiAttackPathToBonus& path) const { return _search.PathTo(path.Threshold); }
    /// The approach followed by what we lack of the bonus, in no order that a stack could walk.
    TerritoryList EverythingToTake(const MultiAttackPathToBonus& path) const;
    /// The same in an order that a stack can walk, strongest defence first, if there is one.
    std::optional<TerritoryList> TryPlan(const MultiAttackPathToBonus& path) const;

private:
    /// What the walk from the start up to and including a territory costs.
    struct Toll {
        int Defense = 0;
        int Losses = 0;
    };

    PlayerIDType OwnerOf(TerritoryIDType id) const { return _standing.Territories.at(id).OwnerPlayerID; }
    int DefenseOf(TerritoryIDType id) const;
    TerritoryList Unowned(BonusIDType bonusID) const;

    TerritoryList WalkOutward(int maxDistance, int armies);
    void FindEntrances(TerritoryIDType startFrom, const TerritoryList& reached, int maxDistance);

    const BotState& _bot;
    const GameStanding& _standing;
    RingSearch _search;
    Dictionary<TerritoryIDType, Toll> _tolls;
    Dictionary<BonusIDType, MultiAttackPathToBonus> _paths;
};

}  // namespace quorvel::Prod
