#pragma once

#include <memory>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class GameOrderReceiveCard;

/// What the player's team got in the turn just watched: the whole cards, and the pieces of each kind.
class ReceivedCardsDialog final : public Dialog {
public:
    ReceivedCardsDialog(StackRef stack, std::vector<std::shared_ptr<const GameOrderReceiveCard>> received)
        : Dialog(stack), _received(std::move(received)) {}

private:
    void Build() override;

    std::vector<std::shared_ptr<const GameOrderReceiveCard>> _received;
};

}  // namespace quorvel
