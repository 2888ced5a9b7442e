#pragma once

#include "shared/ai/flow_bot/map/bot_map.hpp"
#include "shared/ai/flow_bot/opponent_model.hpp"

namespace quorvel::Malvik {

/// Guesses, from the opponent model and what can be seen, how far the opponents have got with each bonus.
class BonusAnalyzer {
public:
    /// Starts the model if it is blank, and otherwise adds what the last turn showed.
    BonusAnalyzer(const Seat& seat, const BotMap& map, OpponentModel& model);

    int TroopEstimate() const { return _model.TroopEstimate; }
    /// What an opponent has left for fighting once it has paid for the bonuses that it is expanding into.
    int GetEffectiveTroops() const;

    /// An opponent may hold it already.
    bool MightBeOwned(const BotBonus& bonus) const;
    bool IsInBonusThatMightBeOwned(const BotTerritory& territory) const;
    /// An opponent is about to complete it.
    bool SoonBeOwned(const BotBonus& bonus) const { return _soonOwned.contains(bonus.ID); }

private:
    void Process(const Seat& seat);
    void FindSoonOwned();

    /// The armies that an opponent still has to put into it.
    int Gap(const BotBonus& bonus) const;
    double RewardRatio(const BotBonus& bonus) const;
    /// The bonus that an opponent would rather take is the lesser.
    std::weak_ordering Compare(const BotBonus& first, const BotBonus& second) const;
    /// Those into which an opponent could be expanding unseen, best first.
    std::vector<const BotBonus*> CandidateBonuses() const;

    const BotMap& _map;
    OpponentModel& _model;
    HashSet<BonusIDType> _soonOwned;
};

/// The previous turn's orders of one kind by the players who pass the test, as far as the seat saw them.
template <class Order>
std::vector<const Order*> PreviousOrders(const Seat& seat, auto isByWantedPlayer) {
    std::vector<const Order*> found;
    for (const OrderPtr& order : seat.PreviousTurn ? std::span(*seat.PreviousTurn) : std::span<const OrderPtr>()) {
        if (order->Is<Order>() && isByWantedPlayer(order->PlayerID)) {
            found.push_back(&order->As<Order>());
        }
    }
    return found;
}

/// What the opponents were seen to deploy on each territory last turn.
Dictionary<TerritoryIDType, int> OpponentDeployments(const Seat& seat);

}  // namespace quorvel::Malvik
