#pragma once

#include <chrono>
#include <cstdint>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel::mods {

/// All that a mod's hooks may do together in one turn (the start, every order and the end), as a game starts (its
/// creation, the start of the picks and the start of the game), or in the check of an upload (the top of every file).
/// Each run has its own budget as well.
inline constexpr std::int64_t kTurnInstructions = 500'000'000;
/// The real time that they may take together, whatever they were charged.
inline constexpr std::chrono::milliseconds kTurnTime{4000 * LuaScript::RealTimeScale};
/// What the hooks of all of a game's mods may take together in one turn or as the game starts, so that however many
/// mods a game has, each within its own allowance, either ends within seconds.
inline constexpr std::int64_t kAllModsTurnInstructions = 800'000'000;
inline constexpr std::chrono::milliseconds kAllModsTurnTime{6000 * LuaScript::RealTimeScale};

}  // namespace quorvel::mods
