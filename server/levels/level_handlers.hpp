#pragma once

namespace quorvel::server {

class HandlerTable;

/// Single-player levels: the players' results on them, and the levels that players make and share.
void AddLevelHandlers(HandlerTable& table);

}  // namespace quorvel::server
