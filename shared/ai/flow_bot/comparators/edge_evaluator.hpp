#pragma once

#include <map>

#include "shared/ai/flow_bot/capture_costs.hpp"
#include "shared/ai/flow_bot/flow/edge.hpp"

namespace quorvel::Malvik {

/// Rates the moves of one turn. Placing armies changes no rating, so each is worked out once.
class EdgeEvaluator {
public:
    EdgeEvaluator(const Seat& seat, const CaptureCosts& costs, const BonusAnalyzer& analyzer)
        : _seat(seat), _costs(costs), _analyzer(analyzer) {}

    /// The end must be visible. It need not be a neighbour of the start.
    Edge Rate(const BotTerritory& start, const BotTerritory& end) const;

private:
    // What a move is worth for the sake of one of its end's bonuses. The first two may mark the edge as a dump.
    double ScoreOfExpanding(Edge& edge, const BotBonus& bonus) const;
    double ScoreOfAttacking(Edge& edge, const BotBonus& bonus) const;
    double ScoreOfHolding(const BotTerritory& territory, const BotBonus& bonus) const;

    double ProgressTowards(const BotBonus& bonus, const BotTerritory& neutral) const;
    /// The rewards of the unseen bonuses behind the first of its neighbours that has any.
    double HiddenRewardsBehind(const BotTerritory& neutral) const;
    double ScoutingValue(const BotTerritory& neighbor) const;
    bool IsFirstTurn() const { return _seat.Game.NumberOfTurns == 0; }

    const Seat& _seat;
    const CaptureCosts& _costs;
    const BonusAnalyzer& _analyzer;
    mutable std::map<std::pair<TerritoryIDType, TerritoryIDType>, Edge> _cache;
};

}  // namespace quorvel::Malvik
