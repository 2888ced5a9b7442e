#include "server/games/game_handlers.hpp"

#include "server/net/server_core.hpp"

namespace quorvel::server {

void AddGameHandlers(ServerCore& core) {
    AddGameListHandlers(core.Handlers);
}

}  // namespace quorvel::server
