#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/errors/error_types_fwd.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr Request<DateTime()> GetServerTimeAsync{MessageTypes::GetServerTime};

// Subscriptions carry no login record, because the socket signed in when it opened.

/// The result names the channels that failed, and why.
inline constexpr Request<std::optional<Dictionary<std::string, ErrorTypes>>(std::vector<std::string> subIDs)>
    SubscribeAsync{MessageTypes::Subscribe};

inline constexpr Request<void(std::vector<std::string> subIDs)> UnsubscribeAsync{MessageTypes::Unsubscribe};

/// The server's log of the player's socket traffic.
inline constexpr Request<std::optional<std::vector<std::string>>(Auth)> GetSocketLogAsync{MessageTypes::GetSocketLog};

inline constexpr Request<std::optional<std::vector<std::string>>(Auth, GameIDType)> GetSocketLogGameAsync{
    MessageTypes::GetSocketLogGame, Routing::ByGame};

/// Answers a ping with its token.
inline constexpr OneWayRequest<void(Auth, std::string token)> PongAsync{MessageTypes::Pong};

}  // namespace quorvel::Message
