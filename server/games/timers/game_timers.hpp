#pragma once

namespace quorvel::server {

class ServerCore;

/// Boots those whose time is up and moves on the games that only bots still play: every game whose timers are due
/// by the server's clock, each in a transaction of its own. Times are kept with the games, so a server that was
/// down goes on where it stood.
void CheckGameTimers(ServerCore& core);

/// Runs `CheckGameTimers` now and then, as the server's options say.
void StartGameTimers(ServerCore& core);

}  // namespace quorvel::server
