#pragma once

#include <cstdint>

namespace quorvel {

/// What a message between client and server is about. Each feature declares its own values, in
/// `namespace MessageTypes` (the `*_message_types.hpp` beside this header), so that a new request rebuilds only what
/// uses its feature's messages.
enum class MessageType : std::int32_t;

}  // namespace quorvel
