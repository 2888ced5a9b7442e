#pragma once

#include "shared/ai/flow_bot/comparators/edge_evaluator.hpp"

namespace quorvel::Malvik {

/// The armies to deploy on each territory, in the order of the orders.
using Deployments = Dictionary<TerritoryIDType, int>;

struct BotOrderAttackTransfer {
    const BotTerritory* FromTerritory = nullptr;
    const BotTerritory* ToTerritory = nullptr;
    int Armies = 0;
};

/// What the bot works out before it plans a turn. The parts refer to one another, so it stays where it was made.
struct TurnInformation {
    /// A move that scores less is not worth its armies.
    static constexpr double kWorthwhileScore = 0.05;

    const Seat& Bot;
    BotMap Map;
    const BonusAnalyzer Analyzer;
    const CaptureCosts Costs;
    const EdgeEvaluator Eval;

    TurnInformation(const Seat& bot, OpponentModel& model)
        : Bot(bot),
          Map(bot),
          Analyzer(bot, Map, model),
          Costs(ConstructCaptureCosts(bot, Map, Analyzer)),
          Eval(bot, Costs, Analyzer) {}

    int SpareArmiesOn(const BotTerritory& territory) const {
        return territory.Armies - Bot.Settings.OneArmyMustStandGuardOneOrZero();
    }
};

/// Funds the best moves with the armies that they lack, and adds those to the map.
Deployments GetPlaceArmiesMoves(TurnInformation& turn);

/// Assigns targets to attackers and finds a use for the armies left over. The moves come in the order of their urgency.
std::vector<BotOrderAttackTransfer> GetAttackTransferMoves(const TurnInformation& turn, const Deployments& deployments);

}  // namespace quorvel::Malvik
