#pragma once

#include <cstdint>
#include <functional>

#include "client/platform/openers/opener.hpp"
#include "shared/protocol/idle/kelv_clan_request.hpp"

/// The Idle mode: `Open::Kelv(Stack())`.
namespace quorvel::Open {

inline constexpr Opener<> Kelv{"Quorvel Idle"};
/// Fills the clan member's request with the given ID from the Idle level that is open, telling the player first when
/// the screen that is open cannot fill one. `done` runs with true once it is filled, with false when the server no
/// longer holds it open. The chat offers it under a request's message.
inline constexpr Opener<std::int64_t /*request ID*/, std::function<void(bool /*filled now*/)>> FillClanRequest{
    "Filling Idle clan requests"};
/// Invites a player who never tried the Idle mode to try it; `then` goes on when they decline, at most once.
inline constexpr Opener<std::function<void()> /*then*/> KelvNag{"Trying Quorvel Idle"};

}  // namespace quorvel::Open
