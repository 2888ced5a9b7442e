#pragma once

#include "client/platform/openers/opener.hpp"

/// The account menu's screens that no other layer opens.
namespace quorvel::Open {

inline constexpr Opener<> Achievements{"Achievements"};
inline constexpr Opener<> Help{"Help"};

}  // namespace quorvel::Open
