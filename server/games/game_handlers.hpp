#pragma once

namespace quorvel::server {

class ServerCore;
class HandlerTable;

/// Multiplayer games: their lists, their lobbies, their turns and what each player may see of them.
void AddGameHandlers(ServerCore& core);

void AddGameListHandlers(HandlerTable& table);

}  // namespace quorvel::server
