#pragma once

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// A game's invitation by an address that nobody has signed up with yet shows as a seat of its own, numbered below
/// the AIs' seats, until an account takes it.
namespace InvitedAddress {

inline constexpr int LowerBound = -3000;  ///< Exclusive.
inline constexpr int UpperBound = -2000;

/// How such a seat is named to all but the host, who is shown the address.
inline constexpr const char* Name = "Invited by e-mail";

constexpr bool IsSeat(PlayerIDType id) {
    return id.GetValue() > LowerBound && id.GetValue() <= UpperBound;
}

}  // namespace InvitedAddress
}  // namespace quorvel
