#pragma once

#include "client/platform/openers/opener.hpp"

/// What developers open: `Open::DebugMenu(Stack())`.
namespace quorvel::Open {

inline constexpr Opener<> DebugMenu{"The debug menu"};

inline constexpr Opener<> ModDevelopment{"Mod development"};
/// Closes the mod development dialog of that stack's window, if one is open.
inline constexpr Opener<> CloseModDevelopment{"Closing mod development"};

inline constexpr Opener<> ModDevelopmentLog{"The mod log"};

}  // namespace quorvel::Open
