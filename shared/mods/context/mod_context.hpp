#pragma once

#include <memory>

#include "shared/authority/mods/mod_hooks.hpp"

namespace quorvel::mods {

/// Runs the server hooks of one game's mods in a script of their own each, made at the first hook that some mod
/// handles and kept until the context ends.
std::unique_ptr<IModContext> CreateModContext(ModContextOptions options);

}  // namespace quorvel::mods
