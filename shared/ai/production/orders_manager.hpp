#pragma once

#include "shared/ai/common/order_book.hpp"
#include "shared/ai/production/bot_state.hpp"
#include "shared/model/income/player_income_tracker.hpp"

namespace quorvel::Prod {

struct AttackOptions {
    AttackTransferEnum Kind = AttackTransferEnum::AttackTransfer;
    bool AttackTeammates = false;
    bool ByPercent = false;
    // Whether these units go along. Any others always do.
    bool Bosses = false;
    bool Commanders = false;
};

/// The turn under construction, which is all that the stages share: its orders, and the income that pays for them.
class OrdersManager {
public:
    /// Territories that a stage has plans for, and that later stages must leave alone.
    TerritorySet AvoidTerritories;

    explicit OrdersManager(const BotState& bot);

    OrderBook& Book() { return _book; }
    const PlayerIncomeTracker& IncomeTracker() const { return _incomeTracker; }
    /// The income with this turn's cards, and in a commerce game what the gold can still buy.
    const PlayerIncome& EffectiveIncome() const { return _effectiveIncome; }
    bool Avoids(TerritoryIDType id) const { return AvoidTerritories.contains(id); }

    /// How many more armies can leave one of our territories.
    int GetArmiesAvailable(TerritoryIDType id) const;

    /// Nothing when the armies were deployed, or else why not. `force` also deploys on an avoided territory.
    std::optional<std::string> TryDeployWithReason(TerritoryIDType id, int armies, bool force = false);
    bool TryDeploy(TerritoryIDType id, int armies, bool force = false) {
        return !TryDeployWithReason(id, armies, force);
    }
    /// Throws when refused.
    void Deploy(TerritoryIDType id, int armies, bool force = false);

    /// Joins the move along that connection, if there is one already.
    void AddAttack(TerritoryIDType from, TerritoryIDType to, int numArmies, AttackOptions options = {});

    void PlayReinforcementCard(const CardInstance& card);
    void BuyCity(TerritoryIDType id);

private:
    void UpdateEffectiveIncome();
    void LowerIncomeTo(int affordable);

    const BotState& _bot;
    OrderBook _book;
    PlayerIncome _effectiveIncome;
    PlayerIncomeTracker _incomeTracker;
    int _armiesFromReinforcementCards = 0;
    GameOrderPurchase* _purchaseOrder = nullptr;
};

}  // namespace quorvel::Prod
