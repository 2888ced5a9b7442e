#pragma once

#include "client/platform/openers/opener.hpp"

/// The Idle mode: `Open::Kelv(Stack())`.
namespace quorvel::Open {

inline constexpr Opener<> Kelv{"Quorvel Idle"};

}  // namespace quorvel::Open
