#include "shared/protocol/community/chat_room.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {

bool ChatRoomMessage::MayModerate(const Player& player, int /*room*/) {
    return player.Flags.IsEnabled(PlayerFlags::GlobalChatModerator);
}

std::string ChatRoomMessage::ToString() const {
    return fmt::format("Room={} ID={} Date={}", ChatRoomID, ID, quorvel::ToString(Date));
}

}  // namespace quorvel
