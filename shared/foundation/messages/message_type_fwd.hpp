#pragma once

#include <cstdint>

namespace quorvel {

/// What a message between client and server is about (message_type.hpp holds its values). A header that only
/// carries the type names it through here, so that a new request rebuilds only what uses its value.
enum class MessageType : std::int32_t;

}  // namespace quorvel
