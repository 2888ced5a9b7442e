#pragma once

#include <cstdint>
#include <functional>

struct lua_State;

namespace quorvel::mods {

/// Puts `find`, `match`, `gmatch` and `gsub` into the string table at the index. Each charges its matching steps
/// through `charge`, which must live as long as the interpreter.
void InstallPatternFunctions(lua_State* state, int stringTable, const std::function<void(std::int64_t)>& charge);

}  // namespace quorvel::mods
