#pragma once

#include "shared/ai/production/orders_manager.hpp"

namespace quorvel::Prod {

/// One of our territories and an opponent's next to it.
struct PossibleAttack {
    TerritoryIDType From;
    TerritoryIDType To;
    /// Of holding `From`.
    double DefenseImportance = 0;
    /// Of taking `To`.
    double OffenseImportance = 0;

    double HighestImportance() const { return std::max(DefenseImportance, OffenseImportance); }
};

/// Splits armies between holding the front and attacking across it.
class DefendAttack {
public:
    DefendAttack(const BotState& bot, OrdersManager& orders);

    /// The least important of them has an importance of 10.
    const std::vector<PossibleAttack>& WeightedMoves() const { return _weightedMoves; }

    void Go(int incomeToUse);

private:
    using Tally = Dictionary<TerritoryIDType, int>;

    void DoDefense(int armies);
    Tally DefendInRounds(int armies);
    Tally DefendAtRandom(int armies);

    void DoOffense(int armiesToOffense);
    void TryDoAttack(const PossibleAttack& attack, int& armiesToOffense);

    const BotState& _bot;
    OrdersManager& _orders;
    std::vector<PossibleAttack> _weightedMoves;
};

}  // namespace quorvel::Prod
