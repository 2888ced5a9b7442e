#pragma once

#include <string>

#include "shared/foundation/messages/message_type_fwd.hpp"

namespace quorvel {

/// The type's name, or its number when no feature declares it. The values are declared with their features, in the
/// `*_message_types.hpp` beside this header, so that a new request rebuilds only what uses its feature's messages.
std::string ToString(MessageType type);

}  // namespace quorvel
