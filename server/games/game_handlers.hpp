#pragma once

namespace quorvel::server {

class ServerCore;
class HandlerTable;

/// Multiplayer games: their lists, their lobbies, their turns and what each player may see of them.
void AddGameHandlers(ServerCore& core);

void AddGameListHandlers(HandlerTable& table);
void AddLobbyHandlers(HandlerTable& table);
void AddPlayHandlers(HandlerTable& table);
void AddChatHandlers(HandlerTable& table);
void AddGameViewHandlers(HandlerTable& table);
void AddNudgeHandlers(HandlerTable& table);

}  // namespace quorvel::server
