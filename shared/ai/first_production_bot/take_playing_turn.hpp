#pragma once

#include "shared/ai/common/order_book.hpp"
#include "shared/model/income/player_income_tracker.hpp"

namespace quorvel::Prod1 {

/// The turn under construction: its orders, the income that pays for them, and the time they have taken.
class TakePlayingTurnContainer {
public:
    static constexpr std::string_view kLogArea = "TakePlayingTurn";

    explicit TakePlayingTurnContainer(const Seat& bot);

    OrderBook& Book() { return _book; }
    const PlayerIncomeTracker& IncomeTracker() const { return _incomeTracker; }
    /// From then on the bot skips what it can do without.
    bool IsOutOfTime() const { return _aiTimer.Elapsed() > TimeSpan::FromSeconds(10); }

    /// Holds back no guard: a step that wants one deploys one more.
    int GetArmiesAvailable(TerritoryIDType id) const;

    bool TryDeploy(TerritoryIDType id, int armies);
    /// Throws when the income does not cover it.
    void Deploy(TerritoryIDType id, int armies);
    /// Joins the move along that connection, if there is one. The first move out of a territory takes its special
    /// units.
    void AddAttack(TerritoryIDType from, TerritoryIDType to, int numArmies, bool attackTeammates = false,
                   AttackTransferEnum kind = AttackTransferEnum::AttackTransfer);
    void PlayReinforcementCard(const CardInstance& card);

private:
    const Seat& _bot;
    OrderBook _book;
    PlayerIncome _income;
    PlayerIncomeTracker _incomeTracker;
    Stopwatch _aiTimer;
};

}  // namespace quorvel::Prod1
