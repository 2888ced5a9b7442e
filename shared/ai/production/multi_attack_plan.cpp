#include "shared/ai/production/multi_attack_plan.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr int kLongestWalk = 20;
constexpr double kWalkSeconds = 8;

/// Looks for a walk that takes each of a few territories once, trying the strongest neighbour first.
class BonusWalk {
public:
    BonusWalk(const BotState& bot, TerritoryList toTake, const std::function<int(TerritoryIDType)>& defenseOf)
        : _bot(bot), _toTake(std::move(toTake)), _defenseOf(defenseOf) {}

    /// Appends the walk to the plan.
    bool TryTraverseBonus(TerritoryIDType from, TerritoryList& plan, std::uint32_t taken = 0) {
        if (std::popcount(taken) == Count(_toTake)) {
            return true;
        }
        if (_bot.PastTime(kWalkSeconds) || !_tried.insert(std::uint64_t{taken} << 32 | BitOf(from)).second) {
            return false;
        }
        const auto isOpen = [&](TerritoryIDType id) { return (BitOf(id) & ~taken) != 0; };
        for (const TerritoryIDType next : OrderByDescending(Where(_bot.NeighborsOf(from), isOpen), _defenseOf)) {
            plan.push_back(next);
            if (TryTraverseBonus(next, plan, taken | BitOf(next))) {
                return true;
            }
            plan.pop_back();
        }
        return false;
    }

private:
    /// Zero for a territory that is not one to take.
    std::uint32_t BitOf(TerritoryIDType id) const {
        const int index = IndexOf(_toTake, id);
        return index < 0 ? 0 : 1u << index;
    }

    const BotState& _bot;
    const TerritoryList _toTake;
    const std::function<int(TerritoryIDType)> _defenseOf;
    /// What was taken and where the walk stood. A dead end is one by whichever way it is reached.
    HashSet<std::uint64_t> _tried;
};

}  // namespace

MultiAttackReach::MultiAttackReach(const BotState& bot, const GameStanding& standing, TerritoryIDType startFrom,
                                   int maxDistance, int armies)
    : _bot(bot),
      _standing(standing),
      _search(bot.Map, startFrom, [this](TerritoryIDType id) { return !_bot.IsTeammateOrUs(OwnerOf(id)); }),
      _tolls{{startFrom, Toll{}}} {
    for (const BonusIDType bonusID : bot.BonusesOf(startFrom)) {
        if (!Unowned(bonusID).empty()) {
            _paths.emplace(bonusID, MultiAttackPathToBonus{bonusID, startFrom});
        }
    }
    // The distance is measured through teammates' land, so the way around it may be longer.
    const bool mayDetour = maxDistance > 1 && bot.Me().Team != NoTeam;
    const TerritoryList reached = WalkOutward(mayDetour ? Count(bot.Map.Territories) : maxDistance, armies);
    FindEntrances(startFrom, reached, std::min(maxDistance, _search.Distance()));
}

const MultiAttackPathToBonus* MultiAttackReach::PathTo(BonusIDType bonusID) const {
    return GetValueOrNull(_paths, bonusID);
}

TerritoryList MultiAttackReach::EverythingToTake(const MultiAttackPathToBonus& path) const {
    TerritoryList territories = Approach(path);
    AddRange(territories, Unowned(path.BonusID));
    return territories;
}

std::optional<TerritoryList> MultiAttackReach::TryPlan(const MultiAttackPathToBonus& path) const {
    TerritoryList toTake = ExceptOne(Unowned(path.BonusID), path.Threshold);
    if (Count(toTake) > kLongestWalk) {
        return std::nullopt;
    }
    TerritoryList plan = Approach(path);
    BonusWalk walk(_bot, std::move(toTake), [this](TerritoryIDType id) { return DefenseOf(id); });
    return walk.TryTraverseBonus(path.Threshold, plan) ? std::optional(std::move(plan)) : std::nullopt;
}

int MultiAttackReach::DefenseOf(TerritoryIDType id) const {
    return ExpansionHelper::GuessNumberOfArmies(_bot, _standing.Territories.at(id)).DefensePower();
}

TerritoryList MultiAttackReach::Unowned(BonusIDType bonusID) const {
    return Where(_bot.TerritoriesOf(bonusID), [this](TerritoryIDType id) { return OwnerOf(id) != _bot.PlayerID; });
}

// Returns the territories reached, nearest first. The search ends at a ring that no army would get past.
TerritoryList MultiAttackReach::WalkOutward(int maxDistance, int armies) {
    TerritoryList reached;
    for (bool canGoOn = true; canGoOn && _search.Distance() < maxDistance && _search.Advance();) {
        canGoOn = false;
        for (const TerritoryIDType id : _search.Ring()) {
            const Toll before = _tolls.at(_search.CameFrom(id));
            const int defense = DefenseOf(id);
            const Toll toll{SaturatingAdd(before.Defense, defense),
                            SaturatingAdd(before.Losses, SaturatingAdd(_bot.LossesAgainst(defense), _bot.Guard()))};
            _tolls.emplace(id, toll);
            reached.push_back(id);
            canGoOn = canGoOn || toll.Losses <= armies;
        }
    }
    return reached;
}

// A bonus is entered by one of its territories that lie nearest to the start, and of those by the first that was
// reached.
void MultiAttackReach::FindEntrances(TerritoryIDType startFrom, const TerritoryList& reached, int maxDistance) {
    Dictionary<TerritoryIDType, int> jumpsToTerritory;
    Dictionary<BonusIDType, int> jumpsToBonus;
    RingSearch rings(_bot.Map, startFrom, [this](TerritoryIDType id) { return OwnerOf(id) != _bot.PlayerID; });
    while (rings.Distance() < maxDistance && rings.Advance()) {
        for (const TerritoryIDType id : rings.Ring()) {
            jumpsToTerritory.emplace(id, rings.Distance());
            for (const BonusIDType bonusID : _bot.BonusesOf(id)) {
                jumpsToBonus.try_emplace(bonusID, rings.Distance());
            }
        }
    }
    for (const TerritoryIDType id : reached) {
        const int* jumps = GetValueOrNull(jumpsToTerritory, id);
        for (const BonusIDType bonusID : _bot.BonusesOf(id)) {
            if (jumps && *jumps == jumpsToBonus.at(bonusID)) {
                const TerritoryIDType threshold = _search.CameFrom(id);
                _paths.try_emplace(bonusID, MultiAttackPathToBonus{bonusID, threshold, _tolls.at(threshold).Defense});
            }
        }
    }
}

}  // namespace quorvel::Prod
