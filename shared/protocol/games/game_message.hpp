#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_enums.hpp"

namespace quorvel {

class BinaryIO;

/// One message of a game's or a tournament's chat, or a private message.
struct GameMessage {
    DateTime Date;
    PlayerIDType FromPlayerID;
    std::optional<GameIDType> GameID;
    std::int64_t ID = 0;
    std::string Message;
    TeamIDType Team = NoTeam;                ///< Set for team chat.
    std::optional<PlayerIDType> ToPlayerID;  ///< Set for a private message.
    std::optional<int> TournamentID;
    std::optional<int> TurnNumber;

    std::string ToString() const;
    void Fields(auto& io) {
        io("Date", Date);
        io("FromPlayerID", FromPlayerID);
        io("GameID", GameID);
        io("ID", ID);
        io("Message", Message);
        io("Team", Team);
        io("ToPlayerID", ToPlayerID);
        io("TournamentID", TournamentID);
        io("TurnNumber", TurnNumber);
    }
};

}  // namespace quorvel
