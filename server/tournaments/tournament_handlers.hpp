#pragma once

namespace quorvel::server {

class ServerCore;

/// The requests that list, create, join, start and read tournaments, and their chat.
void AddTournamentHandlers(ServerCore& core);

}  // namespace quorvel::server
