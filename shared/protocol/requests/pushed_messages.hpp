#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/protocol/clans/clan_war.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr PushedMessage<void(std::string subID, std::string value)> HandlePubTest{MessageTypes::PubTest};

/// A game's chat has changed, or something else in it has, or both.
inline constexpr PushedMessage<void(GameIDType, bool chat, bool nonChat,
                                    std::optional<Dictionary<PlayerIDType, TeammateOrders>> teammatesOrdersOpt)>
    HandleGameUpdated{MessageTypes::GameUpdated};

inline constexpr PushedMessage<void(std::optional<ChatRoomMessage>)> HandleChatRoomNewMessage{
    MessageTypes::ChatRoomNewMessage};

/// The payload is a JSON object with a "command".
inline constexpr PushedMessage<void(std::string payload)> HandleGenericDown{MessageTypes::GenericDown};

inline constexpr PushedMessage<void(int battleID, PlayerIDType fromPlayerID, std::optional<Bytes> updateCompressed,
                                    std::optional<Dictionary<PlayerIDType, int>> finalRanks,
                                    std::optional<HashSet<PlayerIDType>> disconnected,
                                    std::optional<DateTime> battleEnd)>
    HandleKelvBattleUpdated{MessageTypes::KelvBattleUpdated};

inline constexpr PushedMessage<void(int battleID, std::string attackID, PlayerIDType fromPlayerID, KelvBattleAttack)>
    HandleKelvBattleAttacked{MessageTypes::KelvBattleAttacked};

/// To be answered with a `Pong` request that repeats the token.
inline constexpr PushedMessage<void(std::string token)> HandlePing{MessageTypes::Ping};

inline constexpr PushedMessage<void(int timeslotID, std::optional<GetClanWarTimeslotReturn>)>
    HandleClanWarTimeslotUpdate{MessageTypes::ClanWarTimeslotUpdate};

}  // namespace quorvel::Message
