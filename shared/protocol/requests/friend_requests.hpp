#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<GetFriendsReturn>(Auth)> GetFriendsAsync{MessageType::GetFriends};

// The invite list is the list of friends; the black list holds the players who are blocked.

inline constexpr Request<void(Auth, PlayerIDType)> AddToInviteListAsync{MessageType::AddToInviteList};

inline constexpr Request<void(Auth, PlayerIDType)> RemoveFromInviteListAsync{MessageType::RemoveFromInviteList};

inline constexpr Request<void(Auth, PlayerIDType)> AddToBlackListAsync{MessageType::AddToBlackList};

inline constexpr Request<void(Auth, PlayerIDType)> RemoveFromBlackListAsync{MessageType::RemoveFromBlackList};

inline constexpr Request<std::optional<PlayerSearchReturn>(Auth, std::string nameSearch)> PlayerSearchAsync{
    MessageType::PlayerSearch};

inline constexpr Request<std::optional<PlayerSearchReturn>(Auth, std::vector<PlayerIDType> playerIDs)>
    PlayerSearchByIDAsync{MessageType::PlayerSearchByID};

}  // namespace quorvel::Message
