#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/friend_message_types.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<GetFriendsReturn>(Auth)> GetFriendsAsync{MessageTypes::GetFriends};

// The invite list is the list of friends; the black list holds the players who are blocked.

inline constexpr Request<void(Auth, PlayerIDType)> AddToInviteListAsync{MessageTypes::AddToInviteList};

inline constexpr Request<void(Auth, PlayerIDType)> RemoveFromInviteListAsync{MessageTypes::RemoveFromInviteList};

inline constexpr Request<void(Auth, PlayerIDType)> AddToBlackListAsync{MessageTypes::AddToBlackList};

inline constexpr Request<void(Auth, PlayerIDType)> RemoveFromBlackListAsync{MessageTypes::RemoveFromBlackList};

inline constexpr Request<std::optional<PlayerSearchReturn>(Auth, std::string nameSearch)> PlayerSearchAsync{
    MessageTypes::PlayerSearch};

inline constexpr Request<std::optional<PlayerSearchReturn>(Auth, std::vector<PlayerIDType> playerIDs)>
    PlayerSearchByIDAsync{MessageTypes::PlayerSearchByID};

}  // namespace quorvel::Message
