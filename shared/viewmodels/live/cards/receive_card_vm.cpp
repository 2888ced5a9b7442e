/*
 * Sums up for the viewer the cards received at the end of a turn. The constructor adds the orders
 * up by kind, and from that sum come the sentence, the description of a lone kind and the choice
 * of pieces to show. The piece counts themselves come from the latest standing, not from the
 * orders.
 */
#include "shared/viewmodels/live/cards/receive_card_vm.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {
namespace {

// Goes by the first letter alone; an empty name gives "a".
std::string_view Article(std::string_view name) {
    return !name.empty() && std::string_view("aeiouAEIOU").find(name.front()) != std::string_view::npos ? "an" : "a";
}

}  // namespace

ReceiveCardVM::ReceiveCardVM(const LiveVM& root, const ReceivedCards& receiveOrders) {
    Dictionary<CardIDType, int> received;
    for (const auto& order : receiveOrders) {
        for (const auto& [cardID, pieces] : order->CardIDs) {
            // Adds across orders: 2 pieces of a kind in one and 1 in another give 3.
            SharedUtility::AddTo(received, cardID, pieces);
        }
    }
    TopText = MakeTopText(root, receiveOrders, received);
    Assert::Fatal(!received.empty(), "cardIDsMap");
    if (received.size() == 1) {
        CardDescription = root.Links.Settings->Cards.at(received.begin()->first)->FriendlyDescription();
    }
    for (const auto& order : receiveOrders) {
        WholeCards.insert(WholeCards.end(), order->InstancesCreated.begin(), order->InstancesCreated.end());
    }
    const PlayerCards held =
        root.Links.GameDetails().CountCards(root.Links.RequireUs().ID(), root.Links.LatestStanding());
    for (const CardIDType cardID : Keys(received)) {
        // These are the pieces now held, not those received, so a kind left with 0 loose pieces is
        // omitted.
        if (const int* pieces = SharedUtility::GetValueOrNull(held.Pieces, cardID); pieces && *pieces != 0) {
            Pieces[cardID] = *pieces;
        }
    }
}

std::string ReceiveCardVM::MakeTopText(const LiveVM& root, const ReceivedCards&,
                                       const Dictionary<CardIDType, int>& cardIDsMap) {
    const GamePlayer* us = root.Links.Us();
    Assert::Fatal(us != nullptr, "Spectator launched receive dialog");
    std::string text = us->Team != NoTeam ? "Your team" : "Since you captured a territory this turn, you";
    text += " received ";
    std::vector<std::string> items;
    for (const auto& [cardID, count] : cardIDsMap) {
        const int perCard = root.Links.Settings->Cards.at(cardID)->NumPieces;
        const std::string_view name = CardType::GetByID(cardID).Name;
        // A kind with NumPieces below 2 is not split, so its count is of whole cards. With 4
        // pieces to a card, a count of 3 reads "3 pieces of an Airlift Card"; with 1 to a card, a
        // count of 2 reads "2 Airlift Cards".
        if (count == 1) {
            items.push_back(perCard < 2 ? fmt::format("{} {}", Article(name), name)
                                        : fmt::format("a piece of {} {}", Article(name), name));
        } else {
            items.push_back(perCard < 2 ? fmt::format("{} {}s", count, name)
                                        : fmt::format("{} pieces of {} {}", count, Article(name), name));
        }
    }
    return text + SharedUtility::AppendInEnglish(items, "and") + "!";
}

}  // namespace quorvel
