#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/idle_message_types.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/protocol/idle/kelv_clan_request.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// Keeping the server's copy of the Idle mode's save in step.

/// Uploads the save as `newRevToken`. The server refuses unless the one that it holds is among `currentRevToken`.
inline constexpr Request<std::optional<KelvUpdateReturn>(
    Auth, HashSet<std::string> currentRevToken, std::string newRevToken, Bytes kelvPlayerCompressed,
    std::vector<KelvSessionCompressed> sessions, std::optional<PlayerIDType> playerIDOpt, double totalAPEarned,
    std::string source, bool checkGifts, std::optional<Bytes> logOpt, bool checkBattle)>
    KelvUpdateAsync{MessageTypes::KelvUpdate};

inline constexpr Request<std::optional<KelvGetRevisionsReturn>(Auth, bool checkBattle)> KelvGetRevisionsAsync{
    MessageTypes::KelvGetRevisions};

inline constexpr Request<std::optional<KelvRetrieveReturn>(Auth)> KelvRetrieveAsync{MessageTypes::KelvRetrieve};

inline constexpr Request<void(Auth, std::vector<int> giftIDs)> KelvAcknowledgeGiftAsync{
    MessageTypes::KelvAcknowledgeGift};

// Battles.

/// The battle that is open for joining, if there is one.
inline constexpr Request<std::optional<int>(Auth)> KelvBattleCheckAsync{MessageTypes::KelvBattleCheck};

inline constexpr Request<void(Auth, int battleID, Bytes kelvPlayerCompressed)> KelvBattleJoinAsync{
    MessageTypes::KelvBattleJoin};

inline constexpr Request<void(Auth, int battleID)> KelvBattleLeaveAsync{MessageTypes::KelvBattleLeave};

inline constexpr Request<std::optional<KelvBattleWaitingForStartReturn>(Auth authOpt, int battleID)>
    KelvBattleWaitingForStartAsync{MessageTypes::KelvBattleWaitingForStart};

/// Without an update it only shows that the player is still there. `needsRank` claims to have won the map.
inline constexpr OneWayRequest<void(Auth, int battleID, std::optional<Bytes> updateCompressed,
                                    std::optional<Bytes> sessionCompressed, bool needsRank)>
    KelvBattleUpdateAsync{MessageTypes::KelvBattleUpdate};

inline constexpr OneWayRequest<void(Auth, int battleID, KelvBattleAttack, PlayerIDType targetPlayer)>
    KelvBattleAttackAsync{MessageTypes::KelvBattleAttack};

inline constexpr Request<void(Auth, int battleID, std::string attackID)> KelvBattleAckAttackAsync{
    MessageTypes::KelvBattleAckAttack};

// Help between clanmates.

/// The result is the new request's id.
inline constexpr Request<std::int64_t(Auth, KelvSessionIDTypeNew, double money, double armies, std::string message)>
    KelvCreateClanRequestAsync{MessageTypes::KelvCreateClanRequest};

inline constexpr Request<void(Auth, std::int64_t id)> KelvFulfillClanRequestAsync{MessageTypes::KelvFulfillClanRequest};

inline constexpr Request<std::optional<KelvGetClanRequestsReturn>(Auth)> KelvGetClanRequestsAsync{
    MessageTypes::KelvGetClanRequests};

}  // namespace quorvel::Message
