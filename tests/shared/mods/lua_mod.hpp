#pragma once

#include <string>
#include <vector>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/model/mods/mod.hpp"

// One mod of real Lua files under the real host, for the tests that run a mod's hooks in a local game.
namespace quorvel::mods {

inline constexpr ModIDType kModID{52};

/// Installs the mod `kModID` of these files, and the real host, while it lives; keeps what the mod prints.
struct LuaMod {
    explicit LuaMod(ModCodeFiles files);
    LuaMod(const char* file, const char* code) : LuaMod(ModCodeFiles{{file, {code, ""}}}) {}
    ~LuaMod();
    LuaMod(const LuaMod&) = delete;
    LuaMod& operator=(const LuaMod&) = delete;

    std::vector<std::string> Printed;
};

/// A game with the mod on, or off, in which player 1 holds territory 1 with 20 armies, and player 2 the other three
/// with 5 each.
ServerGameSP Hosted(bool withMod = true);

}  // namespace quorvel::mods
