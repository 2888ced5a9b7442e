#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/player_info2.hpp"

namespace quorvel {

class BinaryIO;

struct Player;

enum class ChatRoomMessageType : std::uint8_t { PlayerSentMessage, SystemEvent, PlayerTimedOut };

/// One message of the global chat or of a clan's.
struct ChatRoomMessage {
    static constexpr int GlobalChatRoomID = 0;

    int ChatRoomID = 0;
    DateTime Date;
    std::optional<PlayerIDType> FromPlayerID;
    std::optional<PlayerInfo2> FromPlayerInfo;
    std::int64_t ID = 0;
    std::string Message;
    ChatRoomMessageType Type{};
    std::optional<std::string> Url;

    std::string ToString() const;
    /// Who may time players out and take messages down in a room: the game's chat moderators, in a clan's room too
    /// until clans name their own. The global room's screen asks it, and the server for every room.
    static bool MayModerate(const Player& player, int room);

    void Fields(auto& io) {
        io("ChatRoomID", ChatRoomID);
        io("Date", Date);
        io("FromPlayerID", FromPlayerID);
        io("FromPlayerInfo", FromPlayerInfo);
        io("ID", ID);
        io("Message", Message);
        io("Type", Type);
        io("Url", Url);
    }
};

struct GetChatRoomReturn {
    std::optional<bool> IsModerator;
    std::vector<ChatRoomMessage> Messages;
    DateTime ServerTime;
    Dictionary<PlayerIDType, DateTime> TimedOutPlayers;  ///< Until when.

    void Fields(auto& io) {
        io("IsModerator", IsModerator);
        io("Messages", Messages);
        io("ServerTime", ServerTime);
        io("TimedOutPlayers", TimedOutPlayers);
    }
};

}  // namespace quorvel
