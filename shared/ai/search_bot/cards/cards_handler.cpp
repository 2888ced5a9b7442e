/*
 * Turns the raw hand in `_botState.Cards` into typed `Card` records, and last turn's orders into
 * one deployment total per opponent. `initCards` fills the list that `GetCards` filters, so it has
 * to run first; `ReadOpponentDeployment` does the same for the totals in `HistoryTracker`.
 */
#include "shared/ai/search_bot/cards/cards_handler.hpp"

#include "shared/ai/ai_log.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/placement_orders.hpp"

namespace quorvel::Veduridevev {

// Appends to `_cards` without clearing it, so a second call would list the hand twice.
void CardsHandler::initCards() {
    for (const CardInstance& instance : _botState.Cards) {
        AILog::Log("CardsHandler", "Have card {} of type {}", instance.ID, instance.CardID);
        const int kind = instance.CardID.GetValue();
        // Kinds outside the enum are dropped before the cast. The test relies on Reinforcement
        // staying the lowest value and Bomb the highest.
        if (kind < static_cast<int>(CardTypes::Reinforcement) || kind > static_cast<int>(CardTypes::Bomb)) {
            continue;
        }
        Card card{.CardType = static_cast<CardTypes>(kind), .CardInstanceId = instance.ID};
        if (card.CardType == CardTypes::Reinforcement) {
            Assert::Fatal(instance.Armies.has_value(), "Reinforcement card without armies");
            card.Armies = *instance.Armies;
        }
        // A teammate's card stays in the list, only marked; `GetCards` is what hides it.
        card.PlayedByTeammate = _botState.CardsPlayedByTeammates.contains(instance.ID);
        _cards.push_back(card);
    }
}

std::vector<Card> CardsHandler::GetCards(CardTypes cardType) const {
    std::vector<Card> cards;
    for (const Card& card : _cards) {
        if (card.CardType == cardType && !card.PlayedByTeammate) {
            cards.push_back(card);
        }
    }
    return cards;
}

void HistoryTracker::ReadOpponentDeployment() {
    // Before turn 1 there is no earlier turn to read, so no totals are stored.
    if (_botState.NumberOfTurns < 1) {
        return;
    }
    for (const PlayerIDType opponent : _botState.Opponents()) {
        Update(opponent, GetOpponentDeployment(opponent));
    }
}

int HistoryTracker::GetOpponentDeployment(PlayerIDType opponentID) const {
    int deployed = 0;
    // Without previous orders the total is 0, which `Update` still records for the opponent.
    if (_botState.PrevTurn) {
        for (const OrderPtr& order : *_botState.PrevTurn) {
            if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && deploy->PlayerID == opponentID) {
                deployed += deploy->NumArmies;
            }
        }
    }
    return deployed;
}

void HistoryTracker::Update(PlayerIDType opponentID, int opponentDeployment) {
    AILog::Log("DeploymentHistory", "VisibleDeployment for {}: {}", opponentID, opponentDeployment);
    _opponentDeployments.insert_or_assign(opponentID, opponentDeployment);
}

}  // namespace quorvel::Veduridevev
