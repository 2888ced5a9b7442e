#pragma once

namespace quorvel::server {

class ServerCore;

/// The ladders' pages, joining and leaving them, and the games that the server makes of them.
void AddLadderHandlers(ServerCore& core);

/// Makes the games that every ladder has room for, at once.
void MakeLadderGames(ServerCore& core);

}  // namespace quorvel::server
