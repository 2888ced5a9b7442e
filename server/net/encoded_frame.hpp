#pragma once

#include <memory>
#include <string>

#include "shared/foundation/messages/message_type_fwd.hpp"

namespace quorvel::server {

/// A frame in the form that travels over a socket, made once and shared by every socket that it is pushed to.
struct EncodedFrame {
    std::shared_ptr<const std::string> Packet;
    MessageType Type{};
};

}  // namespace quorvel::server
