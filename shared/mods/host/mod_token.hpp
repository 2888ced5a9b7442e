#pragma once

namespace quorvel {
class Mod;
struct MapDetails;
class ServerGame;
}  // namespace quorvel

namespace quorvel::mods {

/// What a script is working for while one of its hooks runs: the checks of what mods write read it. All are null
/// between hooks, and always in a script made outside a game.
struct ModToken {
    ServerGame* Game = nullptr;
    const MapDetails* Map = nullptr;
    const Mod* ModExecuting = nullptr;
};

}  // namespace quorvel::mods
