/*
 * Finds the running game for write checks, and meters copied list objects against a cap per
 * `ProxyCopies`, then against the script's charge.
 */
#include "shared/mods/proxies/proxy_keys.hpp"

#include <stdexcept>

#include "shared/authority/game/server_game.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/mods/host/mod_token.hpp"

namespace quorvel::mods {

const GameZk& GameOf(ProxyContext& context) {
    ServerGame* game = context.Script.Token().Game;
    if (!game) {
        throw std::logic_error("This check needs the game that the mod runs for");
    }
    return game->Game;
}

// Overload resolution prefers this non-template to the serializing one; a 10-byte message counts
// as the struct's size plus 10.
std::size_t CopiedSize(const IncomeMod& mod) {
    return sizeof(IncomeMod) + mod.Message.size();
}

void ProxyCopies::Add(std::size_t bytes) {
    _copied += bytes;
    // A total equal to the cap still passes; the copy that exceeds it throws before the script is
    // charged for it.
    if (_copied > LuaScript::MostCopiedBytes) {
        Throw(
            fmt::format("The list of {} is too large for the game to take: copying it would take more than the {} MB "
                        "that the game copies of a mod's value (an object that the list holds many times is copied "
                        "as many times)",
                        _kind, LuaScript::MostCopiedBytes >> 20));
    }
    _script.ChargeCopy(bytes);
}

}  // namespace quorvel::mods
