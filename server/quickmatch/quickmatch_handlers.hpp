#pragma once

namespace quorvel::server {

class ServerCore;

/// Quick-match: settings, the pool of templates and its votes, the real-time queue and the leaderboards.
void AddQuickmatchHandlers(ServerCore& core);

}  // namespace quorvel::server
