#include "server/accounts/account_handlers.hpp"
#include "server/game_server.hpp"
#include "server/games/game_handlers.hpp"
#include "server/net/connection_handlers.hpp"
#include "server/net/server_core.hpp"

namespace quorvel::server {

// One line for each feature.
void AddHandlers(ServerCore& core) {
    AddConnectionHandlers(core.Handlers);
    AddSignInHandlers(core.Handlers);
    AddAccountSettingsHandlers(core.Handlers);
    AddAccountSecurityHandlers(core.Handlers);
    AddPeopleHandlers(core.Handlers);
    AddProfileHandlers(core.Handlers);
    AddNoticeHandlers(core.Handlers);
    AddCoinHandlers(core.Handlers);
    AddGameHandlers(core);
}

}  // namespace quorvel::server
