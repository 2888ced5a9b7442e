#pragma once

#include <functional>
#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class LiveVM;
struct GamePlayer;

/// What the popup about one player of the open game offers and shows. It works everything out once, when it is made.
class PlayerPopupVM {
public:
    struct Callbacks {
        std::function<void(bool enabled)> SetPMEnabled;
        std::function<void(bool enabled)> SetReportEnabled;
        std::function<void(bool isTeammate, bool ordersAvailable)> SetTeammatesButton;
        std::function<void(const std::string& income, const std::string& territories, const std::string& armies)>
            SetTotalsLabels;
        /// Only for a human in a multi-player game.
        std::function<void(const std::string& speed)> SetGameSpeed;
    };

    PlayerPopupVM(PlayerIDType playerID, LiveVM& root, const Callbacks& callbacks);

    const PlayerIDType PlayerID;
    LiveVM& Root;

    const GamePlayer& GP() const;
    /// Whether the player was booted or is played by an AI, and who has accepted their surrender.
    std::string AcceptSurrenderLabel() const;
    /// Switches the game to showing this teammate's orders. False, after saying why, when that cannot be done.
    bool ViewTeammatesOrders() const;
};

}  // namespace quorvel
