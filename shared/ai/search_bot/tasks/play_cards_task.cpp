/*
 * Plays reinforcement cards at the start of a turn and discards surplus cards at its end. Both
 * steps do nothing while a teammate may still act on the shared cards, but the first waits for
 * humans only and the second for AI players too. The orders are added to the caller's moves, and
 * the second step reads those moves to see which cards are already used.
 */
#include "shared/ai/ai_log.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"

namespace quorvel::Veduridevev {
namespace {

constexpr std::string_view kArea = "PlayCardsTask";

/// A teammate who may still use the cards that the team shares. Only humans count while cards are played.
bool IsWaitingForTeammate(const BotMain& state, bool humansOnly) {
    if (state.Me->Team == NoTeam) {
        return false;
    }
    return std::ranges::any_of(Values(*state.Players), [&](const GamePlayer& player) {
        return state.IsTeammate(player.ID()) && !(humansOnly && player.IsAIOrHumanTurnedIntoAI()) &&
               player.State == GamePlayerState::Playing && !player.HasCommittedOrders;
    });
}

}  // namespace

void PlayCardsTask::PlayCardsBeginTurn(BotMain& state, Moves& moves) {
    if (IsWaitingForTeammate(state, true)) {
        return;
    }
    for (const Card& card : state.Cards_.GetCards(CardTypes::Reinforcement)) {
        AILog::Log(kArea, "Playing reinforcement card {} for {} armies", card.CardInstanceId, card.Armies);
        moves.Add<BotOrderGeneric>(std::make_shared<GameOrderPlayCardReinforcement>(card.CardInstanceId, state.MyID()));
        // The income grows at once, so that planning later in the turn can deploy these armies.
        state.MyIncome().FreeArmies += card.Armies;
    }
}

void PlayCardsTask::DiscardCardsEndTurn(BotMain& state, Moves& moves) {
    if (IsWaitingForTeammate(state, false)) {
        return;
    }
    // This is a copy, so adding our own plays leaves the state's record of the teammates' cards
    // unchanged.
    HashSet<CardInstanceIDType> played = state.CardsPlayedByTeammates;
    for (const OrderPtr& order : moves.Convert()) {
        if (const auto* play = order->TryAs<GameOrderPlayCard>()) {
            played.insert(play->CardInstanceID);
        }
    }
    // With 2 cards to give up and A, B and C in hand, of which A is already played, B and C are
    // discarded.
    int left = state.CardsMustPlay;
    for (const CardInstance& card : state.Cards) {
        if (left < 1) {
            break;
        }
        if (!played.contains(card.ID)) {
            AILog::Log(kArea, "Discarding card {}", card.ID);
            moves.Add<BotOrderGeneric>(std::make_shared<GameOrderDiscard>(state.MyID(), card.ID));
            --left;
        }
    }
}

}  // namespace quorvel::Veduridevev
