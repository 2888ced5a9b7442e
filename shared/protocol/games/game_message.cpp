/*
 * Formats a chat message with its IDs as text for a log; quorvel::ToString is qualified there
 * because the member function of the same name would hide the one for dates.
 */
#include "shared/protocol/games/game_message.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {

std::string GameMessage::ToString() const {
    return fmt::format("Game {} TournID {} From {} to {} team {} date {} TurnNum {} message: {}", LogText(GameID),
                       LogText(TournamentID), FromPlayerID, LogText(ToPlayerID), Team, quorvel::ToString(Date),
                       LogText(TurnNumber), Message);
}

}  // namespace quorvel
