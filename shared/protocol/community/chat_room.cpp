#include "shared/protocol/community/chat_room.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel {

void ChatRoomMessage::Fields(BinaryIO& io) {
    io(ChatRoomID, Date, FromPlayerID, FromPlayerInfo, ID, Message, Type, Url);
}

std::string ChatRoomMessage::ToString() const {
    return fmt::format("Room={} ID={} Date={}", ChatRoomID, ID, quorvel::ToString(Date));
}

void GetChatRoomReturn::Fields(BinaryIO& io) {
    io(IsModerator, Messages, ServerTime, TimedOutPlayers);
}

}  // namespace quorvel
