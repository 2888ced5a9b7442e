#pragma once

#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr Request<int(Auth)> GetCoinsAvailableAsync{MessageType::GetCoinsAvailable};

}  // namespace quorvel::Message
