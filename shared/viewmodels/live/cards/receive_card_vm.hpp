#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/model/cards/player_cards.hpp"

namespace quorvel {

class GameOrderReceiveCard;
class LiveVM;

using ReceivedCards = std::vector<std::shared_ptr<const GameOrderReceiveCard>>;

/// What the viewer, or his team, got at the end of a turn: a sentence that names it, what the card does when only one
/// kind came, the whole cards made and the pieces now held of each kind received.
class ReceiveCardVM {
public:
    /// The viewer must have a seat, and something must have been received.
    ReceiveCardVM(const LiveVM& root, const ReceivedCards& receiveOrders);

    std::string TopText;
    std::string CardDescription;
    std::vector<CardInstance> WholeCards;
    Dictionary<CardIDType, int> Pieces;

    /// "Since you captured a territory this turn, you received a piece of a Reinforcement Card!"
    static std::string MakeTopText(const LiveVM& root, const ReceivedCards& receiveOrders,
                                   const Dictionary<CardIDType, int>& cardIDsMap);
};

}  // namespace quorvel
