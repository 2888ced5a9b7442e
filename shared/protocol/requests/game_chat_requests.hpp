#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/game_chat_message_types.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

/// For each open private chat: the other player, and the highest message id seen.
using PrivateChatViews = Dictionary<PlayerIDType, std::int64_t>;

// A chat id of -1 stands for none.

/// Public without a team and a recipient. The result holds the messages that are new to the sender.
inline constexpr Request<std::optional<std::vector<GameMessage>>(
    Auth, GameIDType, std::string message, TeamIDType, std::optional<PlayerIDType> privateMessageTo,
    std::int64_t highestSeenPublicID, std::int64_t highestSeenTeamID, std::optional<PrivateChatViews> pmChatViews)>
    SendChatAsync{MessageTypes::SendChat, Routing::ByGame};

/// Marks the chat as read up to these ids.
inline constexpr Request<void(Auth, GameIDType, std::int64_t highestPublicIDSeen, std::int64_t highestTeamIDSeen,
                              std::optional<PrivateChatViews> pmChatViews)>
    RegisterChatViewAsync{MessageTypes::RegisterChatView, Routing::ByGame};

/// Older messages of the public and the team chat.
inline constexpr Request<std::optional<std::vector<GameMessage>>(Auth, GameIDType, std::int64_t lowestPublicIDKnown,
                                                                 std::int64_t lowestTeamIDKnown)>
    RetrieveChatAsync{MessageTypes::RetrieveChat, Routing::ByGame};

inline constexpr Request<std::optional<std::vector<GameMessage>>(Auth, GameIDType, std::int64_t lowestIDKnown,
                                                                 PlayerIDType targetPlayer)>
    RetrievePrivateMessageHistoryAsync{MessageTypes::RetrievePrivateMessageHistory, Routing::ByGame};

inline constexpr Request<void(Auth, GameIDType, bool mutePublic, bool muteTeam)> MuteChatAsync{MessageTypes::MuteChat,
                                                                                               Routing::ByGame};

/// `messageID` picks one of `GamePlayer::NudgeMessages`.
inline constexpr Request<void(Auth, PlayerIDType playerToNudge, GameIDType, int messageID)> NudgeAsync{
    MessageTypes::Nudge, Routing::ByGame};

}  // namespace quorvel::Message
