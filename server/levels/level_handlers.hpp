#pragma once

namespace quorvel::server {

class HandlerTable;

/// Single-player levels: the players' results on them, and the levels that players make and share.
void AddLevelHandlers(HandlerTable& table);
/// Publishing a level, retiring it, and handing out whole levels to play.
void AddLevelPublishingHandlers(HandlerTable& table);

}  // namespace quorvel::server
