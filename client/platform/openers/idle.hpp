#pragma once

#include <functional>

#include "client/platform/openers/opener.hpp"
#include "shared/protocol/idle/kelv_clan_request.hpp"

/// The Idle mode: `Open::Kelv(Stack())`.
namespace quorvel::Open {

inline constexpr Opener<> Kelv{"Quorvel Idle"};
/// Fills a clan member's request from the Idle level that is open, telling the player when the screen that is open
/// cannot fill one; `filled` runs once it is filled. The chat offers it under a request's message.
inline constexpr Opener<KelvClanRequest, std::function<void()>> FillClanRequest{"Filling Idle clan requests"};
/// Invites a player who never tried the Idle mode to try it; `then` goes on when they decline, at most once.
inline constexpr Opener<std::function<void()> /*then*/> KelvNag{"Trying Quorvel Idle"};

}  // namespace quorvel::Open
