#include "shared/protocol/community/chat_room.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel {

std::string ChatRoomMessage::ToString() const {
    return fmt::format("Room={} ID={} Date={}", ChatRoomID, ID, quorvel::ToString(Date));
}

}  // namespace quorvel
