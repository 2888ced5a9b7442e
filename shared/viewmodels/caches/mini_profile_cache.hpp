#pragma once

#include <functional>
#include <optional>

#include "shared/protocol/players/profile.hpp"

/// Players' short profiles, kept for ten minutes.
namespace quorvel::MiniProfileCache {

/// `cont` gets nothing for a player whom the server does not know. It never runs before this returns.
void GetProfile(PlayerIDType playerID, std::function<void(std::optional<Profile>)> cont);

}  // namespace quorvel::MiniProfileCache
