#pragma once

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"

namespace quorvel::server {

class ServerCore;

/// Far more than any lasting player or session needs, so that one account cannot fill the server's disk with a
/// single upload.
constexpr std::size_t kLargestKelvPlayer = 4U << 20U;
constexpr std::size_t kLargestKelvSession = 4U << 20U;

/// Puts a gift in the player's Idle mail: the next upload or revision check that asks for gifts carries it, until
/// the player acknowledges it. Gives it its ID.
int GiveKelvGift(Transaction& db, PlayerIDType player, KelvGift gift);

/// Each account's Idle save (the lasting player and the sessions in progress, under the revision token of the
/// upload that wrote them), its gifts, and the server's clock.
void AddIdleSyncHandlers(ServerCore& core);

}  // namespace quorvel::server
