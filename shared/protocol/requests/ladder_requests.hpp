#pragma once

#include <optional>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/ladder_message_types.hpp"
#include "shared/protocol/ladders/ladder_page.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

/// Anyone may look at a ladder; a signed-in reader also learns where they stand on it.
inline constexpr Request<std::optional<LadderPage>(Auth authOpt, LadderIDType)> GetLadderAsync{MessageTypes::GetLadder};

/// Joins the ladder, or changes how many of its games the player's team plays at once.
inline constexpr Request<void(Auth, LadderIDType, int gamesAtOnce)> JoinLadderAsync{MessageTypes::JoinLadder};

/// Stops the server from making new games of the ladder for the player; the games under way are played out.
inline constexpr Request<void(Auth, LadderIDType)> LeaveLadderAsync{MessageTypes::LeaveLadder};

}  // namespace quorvel::Message
