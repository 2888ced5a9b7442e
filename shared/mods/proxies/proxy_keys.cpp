#include "shared/mods/proxies/proxy_keys.hpp"

#include <stdexcept>

#include "shared/authority/game/server_game.hpp"
#include "shared/mods/host/mod_token.hpp"

namespace quorvel::mods {

const GameZk& GameOf(ProxyContext& context) {
    ServerGame* game = context.Script.Token().Game;
    if (!game) {
        throw std::logic_error("This check needs the game that the mod runs for");
    }
    return game->Game;
}

}  // namespace quorvel::mods
