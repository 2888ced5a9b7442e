#pragma once

#include <optional>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class CardsPanel;
class LiveVM;

/// The cards of the shown turn whose effect lasts, each with the turn after which it expires.
class ActiveCardsDialog final : public Dialog {
public:
    ActiveCardsDialog(StackRef stack, LiveVM& live) : Dialog(stack), _live(live) {}

    static void Open(StackRef stack, LiveVM& live);

    engine::ObjectRef Container;

private:
    void Build() override;

    LiveVM& _live;
};

/// The cards that any player or team holds in the shown turn, for a game in which they may be seen.
class ViewAnotherPlayersCardsDialog final : public Dialog {
public:
    ViewAnotherPlayersCardsDialog(StackRef stack, CardsPanel& cards) : Dialog(stack), _cards(cards) {}

    /// Over the live screen that the stack shows, in place of one that is open.
    static void Open(StackRef stack, LiveVM& live);

    engine::ObjectRef PlayersOrTeamsContainer;
    engine::ObjectRef CardsContainer;
    engine::LabelRef ShowingLabel;

    void SwitchPlayer(PlayerIDType playerID);
    void ShowCards();
    /// The shown turn changed.
    void Refresh() { ShowCards(); }

private:
    void Build() override;

    CardsPanel& _cards;
    std::optional<PlayerIDType> _currentlyShowingOpt;
};

}  // namespace quorvel
