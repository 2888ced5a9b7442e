#include "shared/foundation/messages/message_type.hpp"

#include "shared/foundation/core/enum_names.hpp"

namespace quorvel {

std::string ToString(MessageType type) {
    return EnumName<384>(type);
}

}  // namespace quorvel
