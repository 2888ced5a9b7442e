#include "shared/ai/ai_log.hpp"
#include "shared/ai/flow_bot/comparators/tolerant_sort.hpp"
#include "shared/ai/flow_bot/move/turn_planner.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel::Malvik {
namespace {

using namespace SharedUtility;

/// Every attack that we could make, and the strengthening of each territory that faces an opponent's armies.
std::vector<Edge> FindCandidates(const TurnInformation& turn) {
    std::vector<Edge> candidates;
    for (const BotTerritory& target : Values(turn.Map.Territories)) {
        for (const BotTerritory* source : target.Neighbors) {
            if (target.IsUnfriendly() && source->IsOurs()) {
                candidates.push_back(turn.Eval.Rate(*source, target));
            }
        }
    }
    for (const BotTerritory& territory : Values(turn.Map.Territories)) {
        if (territory.IsOurs() && territory.GetStrongestNearestEnemy() > 0) {
            if (const Edge holding = turn.Eval.Rate(territory, territory); holding.Score > 0) {
                candidates.push_back(holding);
            }
        }
    }
    TolerantSort(candidates, Compare);
    for (const Edge& edge : candidates | std::views::take(10)) {
        AILog::Log("Malvik", "Top attack path: < {} ({}) flow=0 TO {} ({}) strict=False> score={}", edge.Start->Name,
                   edge.Start->ID, edge.End->Name, edge.End->ID, edge.Score);
    }
    return candidates;
}

class ArmyPlacer {
public:
    explicit ArmyPlacer(TurnInformation& turn) : _turn(turn), _income(turn.Bot.BaseIncome().Total()) {
        for (const TerritoryIDType id : turn.Bot.OurTerritories()) {
            _resources.emplace(id, turn.SpareArmiesOn(turn.Map.Territories.at(id)));
        }
    }

    Deployments Place(const std::vector<Edge>& candidates) {
        for (std::vector<Edge> remaining = candidates; _income > 0 && !remaining.empty();) {
            const Edge edge = TakeNext(remaining);
            if (edge.Score < TurnInformation::kWorthwhileScore) {
                break;
            }
            if (!_funded.contains(edge.End->ID) && !CanWait(edge)) {
                Fund(edge);
            }
        }
        if (_income > 0 && !candidates.empty()) {
            Deploy(candidates.front().Start->ID, _income);
        } else if (_income > 0) {
            _deployments.emplace(RandomUtility::Random(_turn.Bot.OurTerritories()), _income);
        }
        return std::move(_deployments);
    }

private:
    /// The best edge as the map now stands, and among equals the one whose start has most to spare.
    Edge TakeNext(std::vector<Edge>& edges) const {
        auto choice = edges.begin();
        for (auto edge = edges.begin(); edge != edges.end(); ++edge) {
            const auto order = Compare(*edge, *choice);
            if (order < 0 || (order == 0 && _resources.at(edge->Start->ID) > _resources.at(choice->Start->ID))) {
                choice = edge;
            }
        }
        const Edge next = *choice;
        edges.erase(choice);
        return next;
    }

    /// A small neutral that we cannot afford now is not worth saving up for.
    bool CanWait(const Edge& edge) const {
        return edge.End->IsNeutral() && edge.End->Armies <= 3 &&
               _turn.Costs.at(edge.End->ID) > SaturatingAdd(_resources.at(edge.Start->ID), _income);
    }

    std::int64_t ArmiesWanted(const Edge& edge) const {
        const std::int64_t cost = _turn.Costs.at(edge.End->ID);
        if (edge.IsStay()) {
            return std::max<std::int64_t>(1, cost - _resources.at(edge.Start->ID));
        }
        if (edge.IsDump || _turn.Analyzer.IsInBonusThatMightBeOwned(*edge.End)) {
            return std::max(std::int64_t{_income} * 3 / 5, cost * 3 / 2);
        }
        return cost;
    }

    void Fund(const Edge& edge) {
        const int wanted = SaturateToInt(ArmiesWanted(edge));
        int& atHand = _resources.at(edge.Start->ID);
        if (atHand < wanted) {
            Deploy(edge.Start->ID, std::min(SaturatingSubtract(wanted, std::exchange(atHand, 0)), _income));
        } else {
            atHand -= wanted;
        }
        _funded.insert(edge.End->ID);
    }

    void Deploy(TerritoryIDType id, int armies) {
        int& standing = _turn.Map.Territories.at(id).Armies;
        standing = SaturatingAdd(standing, armies);
        _deployments[id] += armies;
        _income -= armies;
    }

    TurnInformation& _turn;
    int _income;
    /// The armies on each of our territories that no move has claimed.
    Dictionary<TerritoryIDType, int> _resources;
    TerritorySet _funded;
    Deployments _deployments;
};

}  // namespace

Deployments GetPlaceArmiesMoves(TurnInformation& turn) {
    return ArmyPlacer(turn).Place(FindCandidates(turn));
}

}  // namespace quorvel::Malvik
