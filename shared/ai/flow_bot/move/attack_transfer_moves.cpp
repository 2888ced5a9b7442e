#include "shared/ai/common/map_search.hpp"
#include "shared/ai/flow_bot/comparators/tolerant_sort.hpp"
#include "shared/ai/flow_bot/flow/territory_bipartite_network.hpp"
#include "shared/ai/flow_bot/move/turn_planner.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel::Malvik {
namespace {

using namespace SharedUtility;
using MoveList = std::vector<BotOrderAttackTransfer>;

class MovePlanner {
public:
    MovePlanner(const TurnInformation& turn, const Deployments& deployments) : _turn(turn), _deployments(deployments) {}

    MoveList Plan() {
        TerritoryBipartiteNetwork network;
        for (const BotTerritory& territory : Values(_turn.Map.Territories)) {
            if (territory.IsOurs() && _turn.SpareArmiesOn(territory) > 0) {
                _book.emplace(territory.ID, MoveList());
                AddAttacker(network, territory);
            }
        }
        for (const auto& [attack, armies] : network.GenerateStrictFlow()) {
            AddOrder(attack, armies);
            _assignedTargets.insert(attack.End->ID);
        }

        MoveList moves;
        for (const auto& [id, booked] : _book) {
            const BotTerritory& territory = _turn.Map.Territories.at(id);
            const auto sent =
                Sum(booked, [](const BotOrderAttackTransfer& move) -> std::int64_t { return move.Armies; });
            if (const std::int64_t left = territory.Armies - 1 - sent; left > 0) {
                AddOrder(UseForRemainder(territory, static_cast<int>(left)), static_cast<int>(left));
            }
            AddRange(moves, booked);
        }
        return moves;
    }

private:
    Edge Rate(const BotTerritory& start, const BotTerritory& end) const { return _turn.Eval.Rate(start, end); }

    // Offers the attacker its targets, best first. After a weighty one, or once staying home ranks higher, only
    // opponents' territories are still offered.
    void AddAttacker(TerritoryBipartiteNetwork& network, const BotTerritory& attacker) const {
        std::vector<Edge> options =
            Select(attacker.Neighbors, [&](const BotTerritory* neighbor) { return Rate(attacker, *neighbor); });
        options.push_back(Rate(attacker, attacker));
        TolerantSort(options, Compare);
        network.AddAttacker(attacker, _turn.SpareArmiesOn(attacker));

        const bool isRich = _turn.Bot.BaseIncome().Total() >= std::int64_t{2} * _turn.Analyzer.TroopEstimate();
        bool onlyOpponents = false;
        for (const Edge& option : options) {
            const BotTerritory& target = *option.End;
            if (target.IsNeutral() && option.Score < TurnInformation::kWorthwhileScore && !isRich) {
                return;
            }
            onlyOpponents = onlyOpponents || target.IsOurs();
            if (onlyOpponents && !target.IsOpponents()) {
                continue;
            }
            network.AddTarget(target, _turn.Costs.at(target.ID));
            network.AddEdge(option, _turn.Costs.at(target.ID));
            onlyOpponents = onlyOpponents || IsWeighty(option);
            if (option.IsDump) {
                return;
            }
        }
    }

    /// A fight, a neutral to save up for, or a race for a bonus in the first turn.
    bool IsWeighty(const Edge& attack) const {
        const BotTerritory& target = *attack.End;
        if (!target.IsNeutral()) {
            return target.IsOpponents();
        }
        return attack.Start->Armies < _turn.Costs.at(target.ID) ||
               (_turn.Bot.Game.NumberOfTurns == 0 && !std::ranges::all_of(target.Bonuses, &BotBonus::IsSafe));
    }

    void AddOrder(const Edge& edge, int armies) {
        if (edge.IsStay()) {
            return;
        }
        MoveList* found = GetValueOrNull(_book, edge.Start->ID);
        if (!found) {
            throw std::logic_error("Tried to add order for territory not in the set " + edge.Start->ToString());
        }
        MoveList& booked = *found;
        if (const auto same = std::ranges::find(booked, edge.End, &BotOrderAttackTransfer::ToTerritory);
            same != booked.end()) {
            same->Armies += armies;
        } else {
            booked.push_back({edge.Start, edge.End, armies});
        }
    }

    Edge UseForRemainder(const BotTerritory& from, int armies) const {
        Edge best = Rate(from, from);
        for (const BotTerritory* destination : Destinations(from, armies)) {
            if (const Edge candidate = Rate(from, *destination); IsBetterUse(candidate, best)) {
                best = candidate;
            }
        }
        if (const BotTerritory* lookout = best.IsStay() ? FindLookout(from, armies) : nullptr) {
            best = Rate(from, *lookout);
        }
        return best.Score == 0 ? OrderStraggler(from) : best;
    }

    /// Its own targets, other attackers' that it could take alone, and our neighbours unless it was just reinforced.
    std::vector<const BotTerritory*> Destinations(const BotTerritory& from, int armies) const {
        auto destinations = Select(_book.at(from.ID), &BotOrderAttackTransfer::ToTerritory);
        AddRange(destinations, Where(from.Neighbors, [&](const BotTerritory* neighbor) {
                     return _assignedTargets.contains(neighbor->ID) && armies > _turn.Costs.at(neighbor->ID);
                 }));
        if (!_deployments.contains(from.ID)) {
            AddRange(destinations, Where(from.Neighbors, &BotTerritory::IsOurs));
        }
        return destinations;
    }

    // Fighting beats not fighting, and armies leave home unless that would take them away from the front.
    static bool IsBetterUse(const Edge& candidate, const Edge& best) {
        if (candidate.End->IsOpponents() != best.End->IsOpponents()) {
            return candidate.End->IsOpponents();
        }
        if (best.IsStay() &&
            (best.End->GetStrongestNearestEnemy() == 0 || candidate.End->GetStrongestNearestEnemy() > 0)) {
            return true;
        }
        return Compare(candidate, best) <= 0;
    }

    /// The neutral neighbour within our means that would reveal most of the bonuses that an opponent may hold.
    const BotTerritory* FindLookout(const BotTerritory& from, int armies) const {
        const auto revealed = [&](const BotTerritory* lookout) {
            return CountWhere(lookout->Neighbors, [&](const BotTerritory* beyond) {
                return !beyond->IsVisible() && _turn.Analyzer.IsInBonusThatMightBeOwned(*beyond);
            });
        };
        const auto lookouts = Where(from.Neighbors, [&](const BotTerritory* neighbor) {
            return neighbor->IsNeutral() && armies > _turn.Costs.at(neighbor->ID) && revealed(neighbor) > 0;
        });
        return lookouts.empty() ? nullptr : *MaxSelectorOrDefault(lookouts, revealed);
    }

    /// A step towards the best of the nearest foreign territories. Next to it already, the armies stay.
    Edge OrderStraggler(const BotTerritory& start) const {
        const auto& territories = _turn.Map.Territories;
        const Edge stay = Rate(start, start);
        Edge best = stay;
        RingSearch search(_turn.Bot.Map, start.ID, [&](TerritoryIDType id) { return territories.at(id).IsVisible(); });
        while (best.IsStay() && search.Advance()) {
            for (const TerritoryIDType id : search.Ring()) {
                if (const BotTerritory& goal = territories.at(id);
                    !goal.IsOurs() && Compare(Rate(start, goal), best) < 0) {
                    best = Rate(start, goal);
                }
            }
        }
        const TerritoryList path = search.PathTo(best.End->ID);
        return path.size() >= 2 ? Rate(start, territories.at(path.front())) : stay;
    }

    const TurnInformation& _turn;
    const Deployments& _deployments;
    /// The moves of each territory that has armies to spare.
    Dictionary<TerritoryIDType, MoveList> _book;
    TerritorySet _assignedTargets;
};

/// An opponent's territory that threatens two of ours in good bonuses, or that is the last missing from one.
bool IsThorn(const BotTerritory& target) {
    const auto isGood = [](const BotBonus* bonus) { return bonus->ArmiesReward > 1; };
    const auto isGoodAndOurs = [&](const BotBonus* bonus) {
        return isGood(bonus) && bonus->GuessedArmiesNotOwnedByUs == 0;
    };
    const auto lacksOnlyTarget = [&](const BotBonus* bonus) {
        return bonus->GuessedArmiesNotOwnedByUs == target.Armies;
    };

    const auto ours = Where(target.Neighbors, &BotTerritory::IsOurs);
    const int inOurBonuses =
        CountWhere(ours, [&](const BotTerritory* one) { return std::ranges::all_of(one->Bonuses, isGoodAndOurs); });
    const int inGoodBonuses =
        CountWhere(ours, [&](const BotTerritory* one) { return std::ranges::any_of(one->Bonuses, isGood); });
    return inOurBonuses >= 2 || (inGoodBonuses >= 2 && std::ranges::any_of(target.Bonuses, lacksOnlyTarget));
}

/// Higher ranks move earlier. Fresh deployments move late, so that they defend first and meet an emptied target.
int GetRank(const BotOrderAttackTransfer& move, const BonusAnalyzer& analyzer, const Deployments& deployments) {
    const BotTerritory& from = *move.FromTerritory;
    const BotTerritory& to = *move.ToTerritory;
    if (to.IsOpponents() && IsThorn(to)) {
        return 6;
    }
    if (from.GetStrongestNearestEnemy() >= from.Armies) {
        return 5;
    }
    if (!deployments.contains(from.ID)) {
        return to.IsOpponents() ? 4 : to.IsOurs() ? 2 : 3;
    }
    if (std::ranges::any_of(from.Bonuses,
                            [](const BotBonus* bonus) { return bonus->GuessedArmiesNotOwnedByUs == 0; })) {
        return -3;
    }
    if (std::ranges::any_of(to.Bonuses, [&](const BotBonus* bonus) { return analyzer.SoonBeOwned(*bonus); })) {
        return -1;
    }
    return to.IsOpponents() ? -2 : to.IsOurs() ? 0 : 1;
}

}  // namespace

std::vector<BotOrderAttackTransfer> GetAttackTransferMoves(const TurnInformation& turn,
                                                           const Deployments& deployments) {
    return OrderByDescending(MovePlanner(turn, deployments).Plan(), [&](const BotOrderAttackTransfer& move) {
        return std::pair(GetRank(move, turn.Analyzer, deployments), move.Armies);
    });
}

}  // namespace quorvel::Malvik
