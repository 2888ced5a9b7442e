#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

struct lua_State;

namespace quorvel::mods {

/// Puts the string functions that the sandbox adds or replaces into the string table at the index: `rep`, which
/// refuses a result beyond `memoryLimit` and charges its length through `charge`, and `startsWith`, `endsWith`,
/// `contains` and `unicode`. `charge` must live as long as the interpreter.
/// Where `part` first occurs in `text` at or after `from`, or npos: in time linear in both, whatever they hold.
std::size_t FindText(std::string_view text, std::string_view part, std::size_t from);

void InstallStringExtras(lua_State* state, int stringTable, const std::function<void(std::int64_t)>& charge,
                         std::size_t memoryLimit);

}  // namespace quorvel::mods
