#pragma once

#include <string_view>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel::server {

class HandlerTable;

/// Takes the level results that a device made before it had an account, in the device's XML form: each level's
/// result is merged into what the server holds, which it never lowers. A damaged document gives nothing, and a
/// result that could not have been played is left out.
void FoldInDeviceResults(Transaction& db, PlayerIDType player, std::string_view xml);

/// Single-player levels: the players' results on them, and the levels that players make and share.
void AddLevelHandlers(HandlerTable& table);
/// Publishing a level, retiring it, and handing out whole levels to play.
void AddLevelPublishingHandlers(HandlerTable& table);

}  // namespace quorvel::server
